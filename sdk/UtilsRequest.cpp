/*
 * Builds unsent backend requests and makes text fit for logs and query strings. The time-out
 * setting is shared by the whole process, but GetRequest uses only its argument, so callers pass
 * RequestTimeout() for it to apply.
 */
#include "sdk/UtilsRequest.h"

#include <cctype>

namespace Nubrisk::Utils {
namespace {

double& Timeout() {
    static double seconds = 5;
    return seconds;
}

}  // namespace

double RequestTimeout() {
    return Timeout();
}

void SetRequestTimeout(double seconds) {
    // Zero, negative and NaN all fail the comparison and restore 5.
    Timeout() = seconds > 0 ? seconds : 5;
}

std::shared_ptr<engine::WebRequest> GetRequest(std::string URL, std::string method,
                                               std::optional<std::string> token,
                                               const std::vector<uint8_t>& bodyRaw, double timeout) {
    auto request = engine::WebRequest::Create(std::move(method), std::move(URL));
    // A present but empty token still sets the header.
    if (token) request->SetRequestHeader("Nubrisk-Token", *token);
    if (!bodyRaw.empty()) {
        request->body.assign(bodyRaw.begin(), bodyRaw.end());
        request->SetRequestHeader("Content-Type", "application/json");
    }
    request->timeout = timeout;
    return request;
}

std::string Printable(std::string_view bytes, size_t prefix) {
    std::string out = std::to_string(bytes.size()) + " bytes";
    if (bytes.empty()) return out;
    out += " \"";
    // substr stops at the end, so a prefix past the length is harmless.
    for (unsigned char c : bytes.substr(0, prefix)) out += c >= 0x20 && c < 0x7f ? static_cast<char>(c) : '.';
    out += bytes.size() > prefix ? "\"..." : "\"";
    return out;
}

std::string EscapeUrl(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    // Unsigned because std::isalnum is undefined for negative values and c >> 4 must stay within 0
    // to 15.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            // High half first: a space (0x20) becomes %20.
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

}  // namespace Nubrisk::Utils
