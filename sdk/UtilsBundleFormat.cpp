/*
 * Reads and writes the bundle layout, keeping no state between calls. ReadDirectory goes from
 * cheap header checks to the checksum, then the entries, then the range of each asset's data, and
 * stops at the first fault. Write validates and measures everything in one pass, fills an exactly
 * sized buffer in a second, and adds the checksum last. Both lower or compare names through
 * LowerName and test kinds through KnownKind, so they agree on what is valid.
 */
#include "sdk/UtilsBundleFormat.h"

#include <openssl/evp.h>

#include <cstring>
#include <set>

namespace Nubrisk::Utils::BundleFormat {
namespace {

constexpr char kMagic[8] = {'Z', 'P', 'B', 'U', 'N', 'D', 'L', 'E'};
// The digest fills bytes 16 to 47, so it ends exactly where HEADER_SIZE begins the hashed part.
constexpr size_t kDigestAt = 16;
constexpr size_t kDigestSize = 32;
// Kind 1, name length 1, face index 2, offset 4 and size 4 bytes make 12.
constexpr size_t kEntryFixed = 12;  // the entry's fields before its name

uint32_t Read16(const uint8_t* p) {
    return p[0] | (p[1] << 8);
}
uint32_t Read32(const uint8_t* p) {
    // The top byte is widened to unsigned first: as an int, a value of 128 or more shifted by 24
    // would reach the sign bit.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
// Lowest byte first, with no bounds check, so the caller must have sized the buffer. Writing 258
// in two bytes at 10 puts 2 at 10 and 1 at 11.
void Put(std::vector<uint8_t>& out, size_t at, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

bool Sha256(std::span<const uint8_t> data, uint8_t* digest) {
    unsigned int size = 0;
    return EVP_Digest(data.data(), data.size(), digest, &size, EVP_sha256(), nullptr) == 1 &&
           size == kDigestSize;
}

bool KnownKind(uint8_t kind) {
    // Relies on the kinds being consecutive from Font to Bytes; a kind added after Bytes needs the
    // upper bound moved.
    return kind >= static_cast<uint8_t>(AssetKind::Font) && kind <= static_cast<uint8_t>(AssetKind::Bytes);
}

}  // namespace

std::string LowerName(std::string_view name) {
    std::string out(name);
    // Bytes of multi-byte UTF-8 characters lie outside A to Z and pass unchanged, and the result
    // does not depend on the locale.
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

const char* KindName(AssetKind kind) {
    switch (kind) {
        case AssetKind::Font:
            return "font";
        case AssetKind::Material:
            return "material";
        case AssetKind::Bytes:
            return "bytes";
    }
    return "unknown";
}

std::vector<Entry> ReadDirectory(std::span<const uint8_t> file, std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return std::vector<Entry>{};
    };
    // Makes the fixed-offset header reads below stay inside the buffer, so it must come first.
    if (file.size() < HEADER_SIZE)
        return fail("too short for a bundle header (" + std::to_string(file.size()) + " bytes)");
    if (std::memcmp(file.data(), kMagic, sizeof kMagic) != 0) return fail("not a bundle (no ZPBUNDLE mark)");
    uint32_t version = Read16(file.data() + 8);
    if (version != VERSION) return fail("bundle format version " + std::to_string(version) + " is not 1");
    size_t count = Read16(file.data() + 10);
    if (count == 0 || count > MAX_ASSETS) return fail("holds " + std::to_string(count) + " assets");
    uint64_t declared = Read32(file.data() + 12);
    if (declared != file.size())
        return fail("is " + std::to_string(file.size()) + " bytes but says " + std::to_string(declared) +
                    " (cut short or padded)");
    uint8_t digest[kDigestSize];
    // The hash starts after the header because the digest itself is stored there. A match shows
    // only that the bytes are as written, so the entries are still checked one by one.
    if (!Sha256(file.subspan(HEADER_SIZE), digest)) return fail("its checksum cannot be computed");
    if (std::memcmp(digest, file.data() + kDigestAt, kDigestSize) != 0)
        return fail("is damaged: its checksum does not match");

    std::vector<Entry> entries;
    std::set<std::string> names;
    size_t at = HEADER_SIZE;
    for (size_t i = 0; i < count; ++i) {
        std::string which = "entry " + std::to_string(i);
        // Written as a subtraction because at never passes the file's size, so nothing can wrap.
        // In a 60-byte file the entry at 48 has its 12 fixed bytes, but then even a one-byte name
        // is refused.
        if (file.size() - at < kEntryFixed) return fail(which + " runs past the end of the file");
        const uint8_t* p = file.data() + at;
        Entry e;
        if (!KnownKind(p[0])) return fail(which + " has unknown kind " + std::to_string(p[0]));
        e.kind = static_cast<AssetKind>(p[0]);
        size_t nameLength = p[1];
        e.faceIndex = static_cast<uint16_t>(Read16(p + 2));
        e.offset = Read32(p + 4);
        e.size = Read32(p + 8);
        if (nameLength == 0) return fail(which + " has an empty name");
        if (file.size() - at - kEntryFixed < nameLength) return fail(which + "'s name runs past the end");
        e.name.assign(reinterpret_cast<const char*>(p + kEntryFixed), nameLength);
        at += kEntryFixed + nameLength;
        // Lookups lower the requested name, so an entry stored with capitals could never be found.
        if (e.name != LowerName(e.name)) return fail("asset \"" + e.name + "\" has capitals in its name");
        if (!names.insert(e.name).second) return fail("asset \"" + e.name + "\" appears twice");
        // The end of the directory is known only after this loop, so data ranges are checked in a
        // second one. That check adds in 64 bits: offset 4294967295 plus size 2 would wrap to 1 in
        // 32.
        entries.push_back(std::move(e));
    }
    // Data comes after the whole directory, so no asset's bytes can be mistaken for it.
    for (const Entry& e : entries)
        if (e.offset < at || static_cast<uint64_t>(e.offset) + e.size > file.size())
            return fail("asset \"" + e.name + "\" lies outside the file's data (" + std::to_string(e.offset) +
                        " + " + std::to_string(e.size) + " of " + std::to_string(file.size()) + " bytes)");
    // Clears text left by an earlier call, so an empty message goes with success.
    if (error) error->clear();
    return entries;
}

std::vector<uint8_t> Write(const std::vector<Asset>& assets, std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return std::vector<uint8_t>{};
    };
    if (assets.empty() || assets.size() > MAX_ASSETS)
        return fail("a bundle holds 1 to " + std::to_string(MAX_ASSETS) + " assets, not " +
                    std::to_string(assets.size()));
    std::set<std::string> names;
    uint64_t directory = 0, data = 0;
    for (const Asset& a : assets) {
        std::string name = LowerName(a.name);
        if (name.empty() || name.size() > 255)
            return fail("asset name \"" + name + "\" is not 1 to 255 bytes");
        // Compared after lowering, so "Menu" and "menu" count as the same name.
        if (!names.insert(name).second) return fail("asset name \"" + name + "\" is given twice");
        if (!KnownKind(static_cast<uint8_t>(a.kind)))
            return fail("asset \"" + name + "\" has an unknown kind");
        directory += kEntryFixed + name.size();
        data += a.bytes.size();
    }
    uint64_t total = HEADER_SIZE + directory + data;
    // Offsets and sizes are stored in 32 bits; bounding the total bounds all of them.
    if (total > UINT32_MAX) return fail("the bundle would pass 4 GiB");

    std::vector<uint8_t> out(total);
    std::memcpy(out.data(), kMagic, sizeof kMagic);
    Put(out, 8, VERSION, 2);
    Put(out, 10, assets.size(), 2);
    Put(out, 12, total, 4);
    size_t at = HEADER_SIZE;
    // Two cursors advance together: at through the directory, dataAt through the data. For "a"
    // with 3 bytes and "bc" with 5, the directory takes 13 + 14 = 27 bytes, so data starts at 75
    // and 78 and the file ends at 83.
    uint64_t dataAt = HEADER_SIZE + directory;
    for (const Asset& a : assets) {
        std::string name = LowerName(a.name);
        out[at] = static_cast<uint8_t>(a.kind);
        out[at + 1] = static_cast<uint8_t>(name.size());
        Put(out, at + 2, a.faceIndex, 2);
        Put(out, at + 4, dataAt, 4);
        Put(out, at + 8, a.bytes.size(), 4);
        std::memcpy(out.data() + at + kEntryFixed, name.data(), name.size());
        at += kEntryFixed + name.size();
        // An empty vector may give a null pointer, which memcpy does not allow even for zero
        // bytes.
        if (!a.bytes.empty()) std::memcpy(out.data() + dataAt, a.bytes.data(), a.bytes.size());
        dataAt += a.bytes.size();
    }
    uint8_t digest[kDigestSize];
    // Must follow every write past the header, since any later change there would break the match.
    if (!Sha256(std::span<const uint8_t>(out).subspan(HEADER_SIZE), digest))
        return fail("the checksum cannot be computed");
    std::memcpy(out.data() + kDigestAt, digest, kDigestSize);
    if (error) error->clear();
    return out;
}

}  // namespace Nubrisk::Utils::BundleFormat
