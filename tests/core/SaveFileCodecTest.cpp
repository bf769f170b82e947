// The bytes of "game.bin" as plain functions: the layout, and what a damaged file still gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "core/SaveFileCodec.h"

namespace {

// Both fields are stored low byte first: Header(1, 3) is 01 00 03 00. The casts keep the lowest
// eight bits, so the high byte has to be shifted down first.
std::vector<uint8_t> Header(uint16_t version, uint16_t count) {
    return {uint8_t(version), uint8_t(version >> 8), uint8_t(count), uint8_t(count >> 8)};
}

std::vector<uint8_t> Join(std::vector<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(SaveFileCodecTest, WritesVersionCountAndRecordsInAscendingOrderAsDigestBytes) {
    // The digest of "RidgeGlide_1" is dd2ae761 18b4d35f 9f1b2f76 6cd6dddb.
    const LevelHash ridge{0x5fd3b41861e72addull, 0xdbddd66c762f1b9full};
    // The set sorts these by the second field: 0, then 1, then 0xdbdd..., which comes last only
    // because the comparison is unsigned; its top bit is set.
    const std::set<LevelHash> hashes = {{~0ull, 1}, ridge, {7, 0}};
    auto file = SaveFileCodec::Encode(hashes, 1);
    const auto& bytes = file.bytes;
    EXPECT_EQ(file.dropped, 0u);
    ASSERT_EQ(bytes.size(), 4u + 3 * 16);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4), Header(1, 3));
    // Ascending: high decides first, unsigned.
    EXPECT_EQ(bytes[4], 7);
    EXPECT_EQ(bytes[4 + 16], 0xff);
    EXPECT_EQ(bytes[4 + 16 + 8], 1);
    // Each 64-bit half goes out low byte first, so 0x5fd3b41861e72add becomes dd 2a e7 61 18 b4 d3
    // 5f and the file shows the digest in its usual byte order. As the largest hash it is the
    // third record, 32 bytes past the header.
    const uint8_t digest[16] = {0xdd, 0x2a, 0xe7, 0x61, 0x18, 0xb4, 0xd3, 0x5f,
                                0x9f, 0x1b, 0x2f, 0x76, 0x6c, 0xd6, 0xdd, 0xdb};
    EXPECT_TRUE(std::equal(digest, digest + 16, bytes.begin() + 4 + 32));

    auto back = SaveFileCodec::Decode(bytes);
    EXPECT_EQ(back.hashes, hashes);
    EXPECT_EQ(back.problem, "");
    EXPECT_EQ(SaveFileCodec::Encode({}, 1).bytes, Header(1, 0));
}

TEST(SaveFileCodecTest, MoreHashesThanTheCountHoldsAreCutAtTheLimit) {
    std::set<LevelHash> many;
    // Two hashes over the limit, so exactly two are reported as dropped and the file still decodes
    // in full.
    for (uint64_t i = 0; i < SaveFileCodec::MAX_RECORDS + 2; ++i) many.insert({i, 0});
    auto file = SaveFileCodec::Encode(many, 1);
    EXPECT_EQ(file.dropped, 2u);
    EXPECT_EQ(file.bytes.size(), 4 + 16 * SaveFileCodec::MAX_RECORDS);
    EXPECT_EQ(SaveFileCodec::Decode(file.bytes).hashes.size(), SaveFileCodec::MAX_RECORDS);
}

TEST(SaveFileCodecTest, DamagedBytesGiveWhatWasReadBeforeTheDamageAndSayWhy) {
    // Each record within a file needs its own seed: decoded hashes form a set, where equal records
    // would count once.
    auto record = [](uint8_t seed) { return std::vector<uint8_t>(16, seed); };
    // 203 bytes are a 4-byte header, 12 whole records and 7 bytes left over, hence the 12 of 16962
    // (0x4242) below.
    std::vector<uint8_t> garbage(203);
    std::mt19937 random(7);
    for (auto& b : garbage) b = static_cast<uint8_t>(random());
    garbage[0] = 0x41;  // non-zero version, count 0x4242: far more records than the bytes hold
    garbage[2] = garbage[3] = 0x42;
    auto truncated = Join({Header(1, 3), record(1), record(2)});
    // Gives the third record 7 of its 16 bytes, so it must not be loaded.
    truncated.resize(truncated.size() + 7);

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        size_t loaded;
        std::string problem;
    };
    // Version 0 yields no hashes and no problem even with records behind it, while an unknown
    // higher version is read with the same layout as version 1.
    const Case cases[] = {
        {"empty", {}, 0, "is too short to hold its version (0 bytes)"},
        {"one byte", {1}, 0, "is too short to hold its version (1 bytes)"},
        {"no count", {1, 0, 2}, 0, "ends before its record count"},
        {"truncated mid-record", truncated, 2, "ends inside its records: 2 of 3 read"},
        {"version 0", Join({Header(0, 2), record(1), record(2)}), 0, ""},
        {"version 0 alone", {0, 0}, 0, ""},
        {"trailing bytes", Join({Header(1, 1), record(9), {1, 2, 3}}), 1,
         "holds 3 unexpected bytes after its 1 records"},
        {"garbage", garbage, (garbage.size() - 4) / 16, "ends inside its records: 12 of 16962 read"},
        {"future version", Join({Header(7, 1), record(3)}), 1, ""},
        {"count 0 with records", Join({Header(1, 0), record(3)}), 0,
         "holds 16 unexpected bytes after its 0 records"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto decoded = SaveFileCodec::Decode(c.bytes);
        EXPECT_EQ(decoded.hashes.size(), c.loaded);
        EXPECT_EQ(decoded.problem, c.problem);
    }
}

}  // namespace
