/*
 * Turns UTF-8 bytes into code points and back, refusing in both directions what strict UTF-8
 * forbids. Decode asks SequenceLength how many bytes the lead announces, and IsValid steps through
 * a whole string by using the two together. Nothing is kept between calls; results go out through
 * the reference parameters.
 */
#include "engine/nrbf/Utf8.h"

namespace engine::nrbf::utf8 {

int SequenceLength(uint8_t lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

bool Decode(std::string_view text, char32_t& codePoint) {
    if (text.empty()) return false;
    const auto b0 = static_cast<uint8_t>(text[0]);
    const int length = SequenceLength(b0);
    if (length == 0 || static_cast<int>(text.size()) < length) return false;
    if (length == 1) {
        codePoint = b0;
        return true;
    }
    // The shift leaves just the payload bits of the lead: 0x1F, 0x0F or 0x07 for two, three or
    // four bytes. E2 82 AC starts as 0x2, grows to 0x82 and ends as 0x20AC.
    char32_t cp = b0 & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        const auto b = static_cast<uint8_t>(text[i]);
        if ((b & 0xC0) != 0x80) return false;
        cp = (cp << 6) | (b & 0x3F);
    }
    // Indexed by length. E0 80 80 has a well-formed shape but yields 0, below 0x800, so it is
    // refused as overlong.
    static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMinimum[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    codePoint = cp;
    return true;
}

bool IsValid(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        // Plain ASCII dominates our streams: skip it without decoding.
        if (static_cast<uint8_t>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        char32_t cp = 0;
        if (!Decode(text.substr(i), cp)) return false;
        i += SequenceLength(static_cast<uint8_t>(text[i]));
    }
    return true;
}

bool Append(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return true;
}

}  // namespace engine::nrbf::utf8
