/*
 * Converts between text and Base64 with OpenSSL's block functions, adding the checks and length
 * corrections they leave to the caller. Decoding strips white space, validates length and padding,
 * then trims the bytes that padding produced.
 */
#include "sdk/UtilsEncoding.h"

#include <openssl/evp.h>

#include <cctype>
#include <stdexcept>
#include <vector>

namespace Nubrisk::Utils {
namespace {

std::invalid_argument NotBase64() {
    return std::invalid_argument("The input is not a valid Base-64 string");
}

}  // namespace

std::string DecodeBase64(std::string_view encodeStr) {
    std::string clean;
    clean.reserve(encodeStr.size());
    for (char c : encodeStr)
        if (!std::isspace(static_cast<unsigned char>(c))) clean += c;
    if (clean.size() % 4 != 0) throw NotBase64();
    if (clean.empty()) return {};
    // Padding is one or two '=' that end the text; OpenSSL's decoder would take a '=' anywhere as a zero.
    size_t padding = 0;
    for (size_t i = clean.size(); i-- > 0 && clean[i] == '=';) ++padding;
    // With no '=' at all, find gives npos and the test passes. "SGk=" has its first '=' at 3,
    // equal to 4 - 1, and decodes to "Hi"; "S=k=" has one at 1 and is refused.
    if (padding > 2 || clean.find('=') < clean.size() - padding) throw NotBase64();
    std::vector<unsigned char> out(clean.size() / 4 * 3);
    int written = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(clean.data()),
                                  static_cast<int>(clean.size()));
    if (written < 0) throw NotBase64();
    // The decoder counts padding as zero bytes.
    return std::string(out.begin(), out.begin() + (written - static_cast<int>(padding)));
}

std::string EncodeBase64(std::string_view text) {
    // The extra byte is for the terminating zero EVP_EncodeBlock writes; resize drops it. Two
    // bytes of text need 4 + 1.
    std::string out((text.size() + 2) / 3 * 4 + 1, '\0');
    const int written =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    out.resize(static_cast<size_t>(written));
    return out;
}

}  // namespace Nubrisk::Utils
