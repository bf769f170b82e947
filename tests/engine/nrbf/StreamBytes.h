#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// Test streams written by hand, piece by piece as the format document lays them out: single bytes, text
// without its length prefix (the prefix is written as its own bytes), and little-endian integers.
namespace nrbf_test {

struct Piece {
    Piece(int byte) : bytes{static_cast<uint8_t>(byte)} {}
    Piece(const char* text) : bytes(text, text + std::strlen(text)) {}
    Piece(std::string_view text) : bytes(text.begin(), text.end()) {}

    std::vector<uint8_t> bytes;
};

inline Piece I32(int32_t value) {
    Piece piece(0);
    piece.bytes.resize(4);
    for (int i = 0; i < 4; ++i)
        piece.bytes[i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
    return piece;
}

inline Piece I64(int64_t value) {
    Piece piece(0);
    piece.bytes.resize(8);
    for (int i = 0; i < 8; ++i)
        piece.bytes[i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
    return piece;
}

inline std::vector<uint8_t> Bytes(std::initializer_list<Piece> pieces) {
    std::vector<uint8_t> out;
    for (const Piece& piece : pieces) out.insert(out.end(), piece.bytes.begin(), piece.bytes.end());
    return out;
}

// The serialization header every stream starts with: root id 1, header id -1, version 1.0 (17 bytes).
inline std::vector<uint8_t> Header(int32_t rootId = 1) {
    return Bytes({0x00, I32(rootId), I32(-1), I32(1), I32(0)});
}

inline std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// "00 1F 2A ..." for failure messages.
inline std::string Hex(const std::vector<uint8_t>& bytes) {
    static const char* kDigits = "0123456789ABCDEF";
    std::string text;
    for (uint8_t b : bytes) {
        if (!text.empty()) text += ' ';
        text += kDigits[b >> 4];
        text += kDigits[b & 15];
    }
    return text;
}

}  // namespace nrbf_test
