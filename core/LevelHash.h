#pragma once
// A level name's MD5 digest as two little-endian halves (bytes 0-7 and 8-15), ordered by high, then low.
#include <cstdint>

struct LevelHash {
    uint64_t low = 0;
    uint64_t high = 0;
    int CompareTo(const LevelHash& other) const {
        if (high != other.high) return high < other.high ? -1 : 1;
        if (low != other.low) return low < other.low ? -1 : 1;
        return 0;
    }
    friend bool operator==(const LevelHash&, const LevelHash&) = default;
    friend bool operator<(const LevelHash& a, const LevelHash& b) { return a.CompareTo(b) < 0; }
};
