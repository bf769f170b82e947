#pragma once
#include <string>
#include <string_view>

namespace Nubrisk::Utils {

// Base64 text to the UTF-8 text it encodes; white space is ignored. Text that is not Base64 throws
// std::invalid_argument.
std::string DecodeBase64(std::string_view encodeStr);
// Text to standard Base64 with padding.
std::string EncodeBase64(std::string_view text);

}  // namespace Nubrisk::Utils
