// Asset bundles: the file format read back, every kind of damage named, the bundle's assets, and the
// shipped-data routine that loads one.
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "engine/core/Application.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Font.h"
#include "engine/render/Material.h"
#include "sdk/UtilsAssetBundle.h"
#include "sdk/UtilsStreamingAssets.h"
#include "tests/support/EngineFixture.h"

using namespace Nubrisk::Utils;
namespace Format = Nubrisk::Utils::BundleFormat;
using engine::LogCapture;
using engine::LogLevel;

namespace {

std::vector<uint8_t> Bytes(std::string_view s) {
    return {s.begin(), s.end()};
}

// A file that cannot be opened gives an empty vector and no exception, because a failed stream
// yields nothing to the iterators. A test that depends on the font has to check for that.
std::vector<uint8_t> FontFile() {
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Two small assets: a material and some bytes.
std::vector<uint8_t> SmallBundle() {
    // The damage tests edit this bundle at fixed byte offsets. Another order of the assets or a
    // name of another length moves those offsets, and the edits would then hit other fields.
    std::string error;
    auto bytes = Format::Write({{Format::AssetKind::Material, "Outline", 0, Bytes(R"({"shader": "Text"})")},
                                {Format::AssetKind::Bytes, "message", 0, Bytes("hello")}},
                               &error);
    EXPECT_EQ(error, "");
    return bytes;
}

// Little-endian, lowest byte first, as the format stores its numbers: 1000 (0x3E8) becomes E8 03
// 00 00. The four bytes from `at` must already exist, as nothing here grows the vector.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// After an edit: the size field and the checksum made to match again, so the edit itself is what the
// reader meets.
void Restamp(std::vector<uint8_t>& b) {
    Put32(b, 12, static_cast<uint32_t>(b.size()));
    unsigned int size = 0;
    // The digest covers what follows the 48-byte header and fills bytes 16 to 47, the 32 bytes of
    // a SHA-256. The size field at 12 lies outside it. The vector must hold at least 48 bytes, or
    // the subtraction wraps around.
    EVP_Digest(b.data() + 48, b.size() - 48, b.data() + 16, &size, EVP_sha256(), nullptr);
}

TEST(BundleFormatTest, WrittenAssetsReadBackWithLowerCaseNamesAfterTheDirectory) {
    auto font = FontFile();
    ASSERT_FALSE(font.empty());
    std::string error;
    // Neither the writer nor the directory reader opens the font, so face index 3 is carried along
    // whether or not the file has such a face. An asset of no bytes is allowed too.
    auto bytes = Format::Write({{Format::AssetKind::Font, "DejaVuSans", 3, font},
                                {Format::AssetKind::Material, "DejaVuSans Outline", 0, Bytes("{}")},
                                {Format::AssetKind::Bytes, "empty", 0, {}}},
                               &error);
    ASSERT_EQ(error, "");
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), "ZPBUNDLE");
    auto entries = Format::ReadDirectory(bytes, &error);
    ASSERT_EQ(entries.size(), 3u) << error;
    EXPECT_EQ(entries[0].name, "dejavusans");
    EXPECT_EQ(entries[0].kind, Format::AssetKind::Font);
    EXPECT_EQ(entries[0].faceIndex, 3);
    EXPECT_EQ(entries[0].size, font.size());
    EXPECT_TRUE(std::equal(font.begin(), font.end(), bytes.begin() + entries[0].offset));
    EXPECT_EQ(entries[1].name, "dejavusans outline");
    EXPECT_EQ(entries[2].size, 0u);
    // No data may start before the directory's end: 48 bytes of header, 12 fixed bytes for each of
    // three entries, and names of 10, 18 and 5 letters make 117.
    EXPECT_GE(entries[0].offset, 48u + 3 * 12 + 10 + 18 + 5);
}

TEST(BundleFormatTest, WritingRefusesWhatNoReaderWouldAccept) {
    struct Case {
        const char* name;
        std::vector<Format::Asset> assets;
        const char* error;
    };
    // Names are compared after lowering, so "Font" and "FONT" clash although their kinds differ.
    // 256 letters is the first length past the limit.
    const Case cases[] = {
        {"no assets", {}, "1 to 1024 assets, not 0"},
        {"empty name", {{Format::AssetKind::Bytes, "", 0, {}}}, "is not 1 to 255 bytes"},
        {"long name", {{Format::AssetKind::Bytes, std::string(256, 'a'), 0, {}}}, "is not 1 to 255 bytes"},
        {"same name in other case",
         {{Format::AssetKind::Bytes, "Font", 0, {}}, {Format::AssetKind::Font, "FONT", 0, {}}},
         "\"font\" is given twice"},
        {"unknown kind", {{static_cast<Format::AssetKind>(9), "x", 0, {}}}, "unknown kind"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_TRUE(Format::Write(c.assets, &error).empty());
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(BundleFormatTest, DamagedBundlesAreRefusedWithTheReason) {
    const auto good = SmallBundle();
    // The first entry: kind at 48, name length at 49, offset at 52, size at 56, name "outline" from 60; the
    // second's name "message" from 79.
    auto edit = [&](auto change, bool restamp = true) {
        // Each edit works on its own copy, so no case inherits another's damage. Edits to the
        // header go without Restamp, as the checksum starts only at byte 48. Edits to an entry
        // need it, or the reader would stop at the checksum and never reach the field.
        auto b = good;
        change(b);
        if (restamp) Restamp(b);
        return b;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* error;
    };
    // The messages also pin the order of the checks. A cut or padded file has a wrong checksum
    // too, but is reported by its size. Setting byte 11 to 0x80 leaves the low count byte at 2,
    // hence 0x8002 or 32770 assets. The last case keeps 72 bytes: entry 0 takes 19 of the 24 after
    // the header, and entry 1 finds 5 of the 12 it needs. Entry 0's data is gone as well, so the
    // whole directory is walked before data ranges are judged.
    const Case cases[] = {
        {"empty", {}, "too short for a bundle header (0 bytes)"},
        {"header cut", std::vector<uint8_t>(good.begin(), good.begin() + 47), "too short"},
        {"other file", edit([](auto& b) { b[0] = 'X'; }, false), "not a bundle"},
        {"future version", edit([](auto& b) { b[8] = 2; }, false), "version 2 is not 1"},
        {"no assets", edit([](auto& b) { b[10] = 0; }, false), "holds 0 assets"},
        {"too many assets", edit([](auto& b) { b[11] = 0x80; }, false), "holds 32770 assets"},
        {"cut short", std::vector<uint8_t>(good.begin(), good.end() - 3), "cut short or padded"},
        {"padded", edit([](auto& b) { b.push_back(0); }, false), "cut short or padded"},
        {"a flipped data byte", edit([](auto& b) { b.back() ^= 1; }, false), "checksum does not match"},
        {"unknown kind", edit([](auto& b) { b[48] = 7; }), "entry 0 has unknown kind 7"},
        {"empty name", edit([](auto& b) { b[49] = 0; }), "entry 0 has an empty name"},
        {"name past the end", edit([](auto& b) { b[49] = 255; }), "name runs past the end"},
        {"capitals", edit([](auto& b) { b[60] = 'O'; }), "has capitals"},
        {"a name twice", edit([](auto& b) { std::copy_n("outline", 7, b.begin() + 79); }), "appears twice"},
        {"offset inside the directory", edit([](auto& b) { Put32(b, 52, 50); }),
         "lies outside the file's data"},
        {"size past the end", edit([](auto& b) { Put32(b, 56, 1000); }), "lies outside the file's data"},
        {"offset and size wrap around", edit([](auto& b) {
             // 0xFFFFFFF0 + 0x20 is 0x100000010, which cut to 32 bits is 16, a place inside the
             // file. A range check that adds in 32 bits would let this entry through.
             Put32(b, 52, 0xFFFFFFF0u);
             Put32(b, 56, 0x20);
         }),
         "lies outside the file's data"},
        {"directory past the end", edit([](auto& b) { b.resize(48 + 19 + 5); }),
         "entry 1 runs past the end of the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        // An empty list can only mean refusal, since a bundle of no assets is itself refused.
        EXPECT_TRUE(Format::ReadDirectory(c.bytes, &error).empty());
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // The loader adds only the bundle's name; no bundle comes out.
        EXPECT_FALSE(AssetBundle::LoadFromMemory(c.bytes, "Fonts/Test.bundle", &error));
        EXPECT_TRUE(error.starts_with("Bundle Fonts/Test.bundle ")) << error;
    }
}

// Random damage with the checksum made good again, so the directory reader itself meets it (run under the
// sanitizer build, a read past the buffer fails here).
TEST(BundleFormatTest, RandomDamageNeverReadsOutsideTheBytes) {
    const auto good = SmallBundle();
    std::mt19937 random(99);
    int refused = 0;
    for (int round = 0; round < 3000; ++round) {
        auto b = good;
        int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            size_t at = 48 + random() % (b.size() - 48);
            b[at] = static_cast<uint8_t>(random());
        }
        // About one round in four also shortens the file, to anything from the bare 48 bytes up to
        // its full length. The lower bound matters to Restamp, which subtracts 48 from the size.
        if (random() % 4 == 0) b.resize(48 + random() % (b.size() - 47));
        Restamp(b);
        std::string error;
        auto entries = Format::ReadDirectory(b, &error);
        if (entries.empty()) {
            ++refused;
            EXPECT_FALSE(error.empty());
        }
        // A damaged bundle can still be accepted, for instance when only an asset's data was hit;
        // its ranges must then fit. The sum is taken in 64 bits so that it cannot itself wrap and
        // hide a bad entry.
        for (const auto& entry : entries) EXPECT_LE(uint64_t{entry.offset} + entry.size, b.size());
    }
    // Guards the test itself: if the damage hardly ever led to a refusal, the checks above would
    // pass without having tried much.
    EXPECT_GT(refused, 1000);
}

class AssetBundleTest : public EngineTest {};

TEST_F(AssetBundleTest, AssetsByNameInAnyCaseAndOfTheirKind) {
    std::string error;
    // Three assets are bad inside: a material that is not JSON, text stored as a font, and a face
    // the font file lacks. Writing and loading accept them, and each fails only when it is asked
    // for. "DejaVu Material" belongs to the font "DejaVu" by its name and gives that font the red
    // checked below.
    auto bytes =
        Format::Write({{Format::AssetKind::Font, "DejaVu", 0, FontFile()},
                       {Format::AssetKind::Material, "DejaVu Material", 0,
                        Bytes(R"({"shader": "Text", "color": "#ff0000"})")},
                       {Format::AssetKind::Material, "DejaVu Outline", 0,
                        Bytes(R"({"shader": "Text", "properties": {"_OutlineWidth": 0.1}})")},
                       {Format::AssetKind::Material, "broken", 0, Bytes("{nope")},
                       {Format::AssetKind::Font, "not a font", 0, Bytes("this is text, not a font file")},
                       {Format::AssetKind::Font, "missing face", 4, FontFile()},
                       {Format::AssetKind::Bytes, "notes", 0, Bytes("hello")}},
                      &error);
    auto bundle = AssetBundle::LoadFromMemory(std::move(bytes), "Fonts/Test.bundle", &error);
    ASSERT_TRUE(bundle) << error;
    EXPECT_EQ(bundle->GetAllAssetNames().size(), 7u);
    EXPECT_TRUE(bundle->Contains("DEJAVU OUTLINE"));

    auto font = bundle->LoadFont("DejaVu");
    ASSERT_TRUE(font);
    EXPECT_TRUE(font->HasGlyph(U'Ệ'));
    EXPECT_EQ(font->familyName(), "DejaVu Sans");
    EXPECT_EQ(bundle->LoadFont("dejavu"), font) << "the same font, so fallbacks set on it stay";
    ASSERT_TRUE(font->material) << "the font's own material";
    EXPECT_EQ(font->material->color(), (engine::Color{1, 0, 0, 1}));
    auto outline = bundle->LoadMaterial("DejaVu Outline");
    ASSERT_TRUE(outline);
    EXPECT_FLOAT_EQ(outline->GetFloat("_OutlineWidth"), 0.1f);
    EXPECT_EQ(bundle->LoadBytes("notes"), Bytes("hello"));

    struct Miss {
        const char* what;
        std::function<bool()> load;
        const char* error;
    };
    const Miss misses[] = {
        {"absent", [&] { return !bundle->LoadFont("nothing"); }, "no font named \"nothing\""},
        {"other kind", [&] { return !bundle->LoadFont("notes"); }, "\"notes\" is a bytes, not a font"},
        {"not a font", [&] { return !bundle->LoadFont("not a font"); }, "font not a font: not a font"},
        {"face past the file's", [&] { return !bundle->LoadFont("missing face"); }, "face 4"},
        {"bad material", [&] { return !bundle->LoadMaterial("broken"); }, "not a JSON object"},
    };
    for (const Miss& m : misses) {
        SCOPED_TRACE(m.what);
        LogCapture log;
        EXPECT_TRUE(m.load());
        EXPECT_TRUE(log.Contains(m.error)) << (log.Lines().empty() ? "" : log.Lines()[0].text);
    }

    // Unloading forgets the bytes; what was taken keeps working.
    bundle->Unload();
    EXPECT_TRUE(bundle->unloaded());
    EXPECT_GT(font->Advance(U'Z', 40), 10.0f);
    LogCapture log;
    // This font was handed out twice above and is still alive, yet the unloaded bundle no longer
    // gives it: unloading ends the lookups, kept results included.
    EXPECT_FALSE(bundle->LoadFont("dejavu"));
    EXPECT_TRUE(log.Contains("[AssetBundle]"));
    EXPECT_TRUE(log.Contains("unloaded"));
}

// The routine of the shipped-data folder: a good bundle reaches the callback; a missing or damaged one is
// an "[AssetBundle]" error and no callback; both end one frame later.
TEST_F(AssetBundleTest, GetStreamingAssetBundleHandsOverTheBundleOrLogsWhyNot) {
    // The data path is shared by the whole program, so it is kept here and set back at the end of
    // the body for the tests that follow.
    const std::string savedData = engine::Application::dataPath();
    engine::Application::SetDataPath(dataDir.string());
    std::filesystem::create_directories(dataDir / "StreamingAssets" / "Fonts");
    auto write = [&](const char* name, const std::vector<uint8_t>& b) {
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete on disk before a routine reads it.
        std::ofstream(dataDir / "StreamingAssets" / "Fonts" / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    };
    write("Good.bundle", SmallBundle());
    auto damaged = SmallBundle();
    damaged.resize(damaged.size() - 1);
    write("Cut.bundle", damaged);

    engine::World::Get().scenes().CreateScene("Boot");
    struct Host : engine::Component {};
    Host* host = engine::Entity::Create("Loader")->AddComponent<Host>();
    struct Case {
        const char* path;
        bool delivered;
        const char* error;
    };
    const Case cases[] = {
        {"Fonts/Good.bundle", true, nullptr},
        {"Fonts/Missing.bundle", false, "Fonts/Missing.bundle cannot be read"},
        {"Fonts/Cut.bundle", false, "cut short or padded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        LogCapture log;
        std::shared_ptr<AssetBundle> got;
        int calls = 0;
        auto routine =
            host->StartRoutine(GetStreamingAssetBundle(c.path, [&](std::shared_ptr<AssetBundle> b) {
                ++calls;
                got = std::move(b);
            }));
        // No frame has run yet: starting a routine runs it up to its first wait, and the bundle is
        // read and handed over before that.
        EXPECT_EQ(calls, c.delivered ? 1 : 0) << "loaded at once";
        EXPECT_EQ(got != nullptr, c.delivered);
        if (got) {
            EXPECT_EQ(got->LoadBytes("message"), Bytes("hello"));
        }
        if (c.error) {
            ASSERT_EQ(log.Count(LogLevel::Error), 1u);
            EXPECT_TRUE(log.Lines()[0].text.starts_with("[AssetBundle]")) << log.Lines()[0].text;
            EXPECT_TRUE(log.Contains(c.error)) << log.Lines()[0].text;
        } else {
            EXPECT_EQ(log.Count(LogLevel::Error), 0u);
        }
        // Still running although the work is done, in the failed cases too, so code that waits on
        // the routine resumes on a later frame whatever the outcome.
        EXPECT_TRUE(engine::Routines::Get().IsRunning(routine));
        Frames(2);
        EXPECT_FALSE(engine::Routines::Get().IsRunning(routine));
    }
    engine::Application::SetDataPath(savedData);
}

}  // namespace
