#include "sdk/UtilsEncoding.h"

#include <openssl/evp.h>

#include <cctype>
#include <stdexcept>
#include <vector>

namespace Nubrisk::Utils {

std::string DecodeBase64(std::string_view encodeStr) {
    std::string clean;
    clean.reserve(encodeStr.size());
    for (char c : encodeStr)
        if (!std::isspace(static_cast<unsigned char>(c))) clean += c;
    if (clean.size() % 4 != 0) throw std::invalid_argument("The input is not a valid Base-64 string");
    if (clean.empty()) return {};
    std::vector<unsigned char> out(clean.size() / 4 * 3);
    int written = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(clean.data()),
                                  static_cast<int>(clean.size()));
    if (written < 0) throw std::invalid_argument("The input is not a valid Base-64 string");
    // The decoder counts padding as zero bytes.
    size_t padding = 0;
    for (size_t i = clean.size(); i-- > 0 && clean[i] == '=';) ++padding;
    if (padding > 2) throw std::invalid_argument("The input is not a valid Base-64 string");
    return std::string(out.begin(), out.begin() + (written - static_cast<int>(padding)));
}

}  // namespace Nubrisk::Utils
