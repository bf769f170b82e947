#pragma once
// The bytes of the save file "game.bin", little-endian:
//
//   offset  size    field
//   0       2       data version (unsigned 16-bit); 0 means an empty save
//   2       2       N, number of records (unsigned 16-bit)
//   4       16 x N  records: low then high (unsigned 64-bit each), in ascending LevelHash order
//
// Decoding never fails outright: a damaged file gives the hashes read before the damage and one line that
// says what was wrong.
#include <cstddef>
#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "core/LevelHash.h"

namespace SaveFileCodec {

// The count field is 16 bits wide.
constexpr size_t MAX_RECORDS = 65535;

struct Encoded {
    std::vector<uint8_t> bytes;
    size_t dropped = 0;  // hashes past MAX_RECORDS, left out
};
Encoded Encode(const std::set<LevelHash>& hashes, uint16_t version);

struct Decoded {
    std::set<LevelHash> hashes;
    std::string
        problem;  // empty when the bytes were sound; otherwise what was wrong, to follow the file name
};
Decoded Decode(std::span<const uint8_t> bytes);

}  // namespace SaveFileCodec
