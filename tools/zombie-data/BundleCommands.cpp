// pack-bundle and list-bundle: asset bundles (sdk/UtilsBundleFormat.h) from a readable source, and back.
//
// A bundle source is JSON ("//" members are comments):
//   {
//     "fonts": [{ "name": "NotoSansCJKjp",
//                 "file": "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", "face": 0,
//                 "family": "Noto Sans CJK JP",
//                 "characters": { ... } }],
//     "materials": { "NotoSansCJKjp Material": { "shader": "Text" }, ... }
//   }
// A font with "characters" (see CharacterSet.h) is cut to them and packed as a standalone face; without,
// the file is packed whole and the face index goes into the bundle. "family", when given, must be the face's
// family name, so a font package that reorders its collection stops the build instead of shipping the
// wrong script.
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <exception>
#include <string>

#include "sdk/UtilsBundleFormat.h"
#include "tools/zombie-data/CharacterSet.h"
#include "tools/zombie-data/Commands.h"
#include "tools/zombie-data/DataFiles.h"
#include "tools/zombie-data/FontSubset.h"

namespace BundleFormat = Nubrisk::Utils::BundleFormat;

namespace {

// Pads to four digits at least: 0x41 gives U+0041, 0x1F600 gives U+1F600. Even eight digits fit
// the buffer.
std::string Hex(char32_t c) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
    return buffer;
}

// Builds one font asset by either of two paths, the whole file or a cut face, after checking that
// the file and its family are the expected ones. `base` serves the text files named under
// "characters"; the font's own path is used as written.
BundleFormat::Asset PackFont(const nlohmann::ordered_json& entry, const std::filesystem::path& base) {
    BundleFormat::Asset asset;
    asset.kind = BundleFormat::AssetKind::Font;
    asset.name = entry.at("name").get<std::string>();
    FontFace face{entry.at("file").get<std::string>(), entry.value("face", 0)};
    // With an error code the check answers false instead of throwing, so a path that cannot be
    // examined gets the message below as well.
    std::error_code ec;
    if (!std::filesystem::exists(face.file, ec))
        throw std::runtime_error(face.file.string() +
                                 " does not exist (scripts/setup installs the Debian font packages)");
    // Reading the name opens the face, so a file that is not a font, or a face index outside it,
    // throws here before anything is packed.
    std::string family = face.FamilyName();
    if (entry.contains("family") && entry["family"].get<std::string>() != family)
        throw std::runtime_error(face.file.string() + " face " + std::to_string(face.face) + " is \"" +
                                 family + "\", not \"" + entry["family"].get<std::string>() + "\"");
    if (!entry.contains("characters")) {
        if (face.face < 0 || static_cast<unsigned>(face.face) >= face.FaceCount())
            throw std::runtime_error(face.file.string() + " has no face " + std::to_string(face.face));
        asset.bytes = DataFiles::ReadBytes(face.file);
        // The bytes still hold the whole collection, so the reader needs the index to find the
        // face. The cut path below leaves it alone because its result has a single face.
        asset.faceIndex = static_cast<uint16_t>(face.face);
        std::printf("zombie-data:   font %s: %s, face %d (%s) whole, %zu bytes\n", asset.name.c_str(),
                    face.file.c_str(), face.face, family.c_str(), asset.bytes.size());
        return asset;
    }
    CharacterSet wanted = CharacterSet::FromJson(entry["characters"], base);
    FontFace::Subset cut = face.Cut(wanted.all);
    std::string missing;
    size_t missingCount = 0;
    // Only characters from the texts are reported: ranges and encoding rows may well name code
    // points the font does not have, while a missing text character is one the game would show.
    for (char32_t c : wanted.texts)
        if (!cut.kept.count(c)) {
            // The count covers all missing characters but the list stops at 16, so with 20 missing
            // the note says 20 and names the first 16 in code point order.
            if (++missingCount <= 16) missing += " " + Hex(c);
        }
    if (missingCount)
        std::printf(
            "zombie-data: note: %zu characters of the texts are not in %s (drawn by the fallback "
            "fonts):%s\n",
            missingCount, family.c_str(), missing.c_str());
    // The bytes move into the asset here, so the size printed below has to come from asset.bytes,
    // no longer from cut.bytes.
    asset.bytes = std::move(cut.bytes);
    std::printf("zombie-data:   font %s: %s face %d (%s), %zu of %zu characters, %u glyphs, %zu bytes\n",
                asset.name.c_str(), face.file.filename().c_str(), face.face, family.c_str(), cut.kept.size(),
                wanted.all.size(), cut.glyphs, asset.bytes.size());
    return asset;
}

}  // namespace

// Collects all assets in memory, serialises them, reads the result back and only then touches the
// output file, so a failure in any earlier step leaves the previous bundle in place.
int RunPackBundle(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: zombie-data pack-bundle SOURCE.json OUT.bundle\n", stderr);
        return 2;
    }
    try {
        auto started = std::chrono::steady_clock::now();
        const std::filesystem::path source = argv[1];
        // The last two arguments make syntax errors throw and let the parser skip real comments,
        // in addition to the "//" members skipped below. The ordered type keeps the members in
        // source order, which becomes the order of the assets.
        const auto json = nlohmann::ordered_json::parse(DataFiles::ReadText(source), nullptr, true, true);
        std::vector<BundleFormat::Asset> assets;
        for (const auto& [key, value] : json.items()) {
            if (key.starts_with("//")) continue;
            if (key == "fonts") {
                // Text files are looked up from the directory of the source file, so the result
                // does not depend on where the command is started.
                for (const auto& entry : value) assets.push_back(PackFont(entry, source.parent_path()));
            } else if (key == "materials") {
                for (const auto& [name, material] : value.items()) {
                    if (name.starts_with("//")) continue;
                    if (!material.is_object())
                        throw std::runtime_error("material \"" + name + "\" must be an object");
                    // A material is stored as compact JSON text without a terminating zero: {
                    // "shader": "Text" } becomes 17 bytes. Members inside it are not checked here,
                    // and a "//" member inside it is stored too.
                    std::string text = material.dump();
                    assets.push_back(
                        {BundleFormat::AssetKind::Material, name, 0, {text.begin(), text.end()}});
                }
            } else {
                // A misspelt member stops the build, where ignoring it would silently drop its
                // assets.
                throw std::runtime_error("unknown member \"" + key + "\" (fonts, materials)");
            }
        }
        std::string error;
        // An empty result is the failure signal, with the reason in `error`.
        std::vector<uint8_t> bytes = BundleFormat::Write(assets, &error);
        if (bytes.empty()) throw std::runtime_error(error);
        // What the game will read must be what we meant to write.
        if (BundleFormat::ReadDirectory(bytes, &error).size() != assets.size())
            throw std::runtime_error("the written bundle does not read back: " + error);
        DataFiles::WriteAtomically(argv[2], bytes);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::printf("zombie-data: %s: %zu bytes, %zu assets, %.2f s\n", argv[2], bytes.size(), assets.size(),
                    seconds);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zombie-data: pack-bundle %s: %s\n", argv[1], e.what());
        return 1;
    }
}

int RunListBundle(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: zombie-data list-bundle FILE.bundle\n", stderr);
        return 2;
    }
    try {
        const std::vector<uint8_t> bytes = DataFiles::ReadBytes(argv[1]);
        std::string error;
        auto entries = BundleFormat::ReadDirectory(bytes, &error);
        // An empty directory is treated as a failure, so a bundle without assets also ends with
        // exit code 1.
        if (entries.empty()) {
            std::fprintf(stderr, "zombie-data: %s: %s\n", argv[1], error.c_str());
            return 1;
        }
        for (const auto& e : entries)
            std::printf("%-8s %10u bytes at %-10u face %-3u %s\n", BundleFormat::KindName(e.kind), e.size,
                        e.offset, e.faceIndex, e.name.c_str());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zombie-data: list-bundle: %s\n", e.what());
        return 1;
    }
}
