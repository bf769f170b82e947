/*
 * Turns a set of level hashes into the bytes of a save file and back. Encode writes a four-byte
 * header and fixed 16-byte records through PutLittle, and Decode walks the same layout with
 * ReadLittle64, so the two must change together. Values are built by shifts, which keeps the
 * format independent of the machine's byte order.
 */
#include "core/SaveFileCodec.h"

#include <algorithm>

namespace SaveFileCodec {
namespace {

uint64_t ReadLittle64(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

void PutLittle(std::vector<uint8_t>& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

constexpr size_t kHeader = 4;
constexpr size_t kRecord = 16;

}  // namespace

Encoded Encode(const std::set<LevelHash>& hashes, uint16_t version) {
    Encoded out;
    size_t records = std::min(hashes.size(), MAX_RECORDS);
    out.dropped = hashes.size() - records;
    out.bytes.reserve(kHeader + kRecord * records);
    PutLittle(out.bytes, version, 2);
    PutLittle(out.bytes, records, 2);
    size_t written = 0;
    for (const LevelHash& hash : hashes) {
        // The set runs in ascending order, so over the limit the highest hashes are the ones left
        // out.
        if (written++ == records) break;
        PutLittle(out.bytes, hash.low, 8);
        PutLittle(out.bytes, hash.high, 8);
    }
    return out;
}

Decoded Decode(std::span<const uint8_t> data) {
    Decoded out;
    if (data.size() < 2) {
        out.problem = "is too short to hold its version (" + std::to_string(data.size()) + " bytes)";
        return out;
    }
    unsigned version = data[0] | (data[1] << 8);
    // Returns before the count is looked at, so a two-byte file is a valid empty save.
    if (version == 0) return out;
    if (data.size() < kHeader) {
        out.problem = "ends before its record count";
        return out;
    }
    size_t count = data[2] | (data[3] << 8);
    // The division drops a partial record: 40 bytes with a count of 3 give 36 / 16 = 2 readable
    // records.
    size_t readable = std::min(count, (data.size() - kHeader) / kRecord);
    for (size_t i = 0; i < readable; ++i) {
        const uint8_t* record = data.data() + kHeader + kRecord * i;
        out.hashes.insert({ReadLittle64(record), ReadLittle64(record + 8)});
    }
    if (readable < count)
        out.problem =
            "ends inside its records: " + std::to_string(readable) + " of " + std::to_string(count) + " read";
    else if (data.size() > kHeader + kRecord * count)
        out.problem = "holds " + std::to_string(data.size() - kHeader - kRecord * count) +
                      " unexpected bytes after its " + std::to_string(count) + " records";
    return out;
}

}  // namespace SaveFileCodec
