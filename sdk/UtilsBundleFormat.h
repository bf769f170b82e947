#pragma once
// The asset bundle file: named assets packed into one file of the shipped-data folder, such as a language's
// font bundle "Fonts/JA.bundle" (made by `zombie-data pack-bundle`). Little-endian throughout:
//
//   offset  size  field
//   0       8     magic "ZPBUNDLE"
//   8       2     format version, 1
//   10      2     N, the number of assets, 1 to 1024
//   12      4     size of the whole file in bytes (a cut or padded file is caught at once)
//   16      32    SHA-256 of every byte from offset 48 to the end
//   48      ...   N directory entries, each:
//                   1  kind: 1 font (a TrueType/OpenType file or collection), 2 material (its JSON text),
//                      3 plain bytes
//                   1  L, the name's length, 1 to 255
//                   2  face index inside a font collection (0 for anything else)
//                   4  offset of the asset's bytes from the start of the file
//                   4  size of the asset's bytes
//                   L  the name: UTF-8, ASCII letters in lower case, unique in the bundle
//   ...           the assets' bytes, each lying after the directory and inside the file
//
// Reading checks every field against the file's size before use, so any bytes give either the directory or
// one line saying what is wrong; nothing past the buffer is ever read.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Nubrisk::Utils::BundleFormat {

enum class AssetKind : uint8_t { Font = 1, Material = 2, Bytes = 3 };

constexpr uint16_t VERSION = 1;
constexpr size_t HEADER_SIZE = 48;
constexpr size_t MAX_ASSETS = 1024;

// One asset as the directory describes it; its bytes are file[offset, offset + size).
struct Entry {
    AssetKind kind = AssetKind::Bytes;
    std::string name;
    uint16_t faceIndex = 0;
    uint32_t offset = 0;
    uint32_t size = 0;
};

// The directory of a bundle's bytes, or an empty list and the reason in *error.
std::vector<Entry> ReadDirectory(std::span<const uint8_t> file, std::string* error);

struct Asset {
    AssetKind kind = AssetKind::Bytes;
    std::string name;  // lower-cased when written
    uint16_t faceIndex = 0;
    std::vector<uint8_t> bytes;
};

// A bundle's bytes, or none and the reason in *error (no assets, too many, a bad or repeated name, a file
// past 4 GiB).
std::vector<uint8_t> Write(const std::vector<Asset>& assets, std::string* error);

// ASCII letters lowered; names are looked up this way.
std::string LowerName(std::string_view name);
const char* KindName(AssetKind kind);

}  // namespace Nubrisk::Utils::BundleFormat
