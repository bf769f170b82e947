// Fonts beyond the default: faces of a collection, fonts from memory, fallback chains followed per
// character, characters no font has, and outlines that grow what is drawn.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Entity.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Camera.h"
#include "engine/render/Font.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/TextLayout.h"
#include "engine/render/TextRenderer.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

// A file that cannot be opened gives an empty vector and no error, so callers have to notice the
// missing bytes themselves.
std::vector<uint8_t> ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A private copy of a Debian font: its fallbacks can be set without touching the shared cached fonts.
std::shared_ptr<Font> Private(const char* path) {
    std::string error;
    auto font = Font::FromMemory(path, ReadFile(path), 0, &error);
    // An ASSERT cannot be used in a function that returns a value, so a failed load is recorded
    // and null is still returned. Callers check the pointer before they use it.
    EXPECT_TRUE(font) << error;
    return font;
}

// Quiet: the refused fonts' error lines go to the capture, not the test output.
class FontTest : public EngineTest {};

constexpr const char* kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kSansBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr const char* kDevanagari = "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf";

TEST_F(FontTest, FacesOfACollectionAreChosenByIndex) {
    struct Case {
        const char* name;
        const char* family;
    };
    // The number after # picks the face, and a name without one gets the first face. The suffix
    // works on a bare font name as well as on a full path.
    const Case cases[] = {
        {"NotoSansCJK-Regular", "Noto Sans CJK JP"},
        {"NotoSansCJK-Regular#1", "Noto Sans CJK KR"},
        {"NotoSansCJK-Regular#2", "Noto Sans CJK SC"},
        {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc#3", "Noto Sans CJK TC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto font = Font::Load(c.name);
        ASSERT_TRUE(font) << "fonts-noto-cjk (scripts/setup installs it)";
        // The family name is what tells the faces apart; the two characters checked below are
        // expected in each of these four faces.
        EXPECT_EQ(font->familyName(), c.family);
        EXPECT_TRUE(font->HasGlyph(U'字'));
        EXPECT_TRUE(font->HasGlyph(U'한'));
    }
    // The capture starts after the successful loads, so the message it finds comes from the
    // request for face 40.
    LogCapture log;
    EXPECT_FALSE(Font::Load("NotoSansCJK-Regular#40"));
    EXPECT_TRUE(log.Contains("face 40"));
}

TEST_F(FontTest, FontsFromMemoryWorkLikeFilesAndBadBytesAreRefused) {
    auto bytes = ReadFile(kSans);
    ASSERT_FALSE(bytes.empty());
    std::string error;
    // The first argument is just a name, which is why file() is expected to be empty further down
    // although the bytes came from a file.
    auto font = Font::FromMemory("sans", bytes, 0, &error);
    ASSERT_TRUE(font) << error;
    auto file = Font::Load("DejaVuSans");
    // Advance and line height are compared at the same size, so equal values show that both routes
    // read the same metrics.
    EXPECT_FLOAT_EQ(font->Advance(U'W', 32), file->Advance(U'W', 32));
    EXPECT_FLOAT_EQ(font->LineHeight(32), file->LineHeight(32));
    EXPECT_TRUE(font->file().empty());

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int face;
        const char* error;
    };
    // Keeps the start of a real font and drops the rest, so the data begins correctly but is
    // incomplete. The range needs at least 2000 bytes in the source.
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 2000);
    // Empty data and a negative face have messages of their own. Text, truncated data and a face
    // number that is too high share one message, which names the face asked for.
    const Case cases[] = {
        {"empty", {}, 0, "not a font file"},
        {"text",
         {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!'},
         0,
         "not a font with face 0"},
        {"cut short", cut, 0, "not a font with face 0"},
        {"face past the file's", bytes, 3, "not a font with face 3"},
        {"negative face", bytes, -1, "face -1 does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same error string goes into each call, so a refusal that did not write its message
        // would be judged on the text left by the case before.
        EXPECT_FALSE(Font::FromMemory("bad", c.bytes, c.face, &error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST_F(FontTest, FallbacksAreSearchedInOrderEachWithItsOwnFallbacks) {
    // primary and second hold the same font data, so the checks below compare pointers and not
    // family names to see which object was chosen.
    auto primary = Private(kSans);
    auto first = Private(kSansBold);
    auto second = Private(kSans);
    auto devanagari = Private(kDevanagari);
    ASSERT_TRUE(primary && first && second && devanagari);
    // primary -> [first -> [devanagari], second]; a loop back to primary is not followed again.
    first->fallbackFonts = {devanagari, primary};
    primary->fallbackFonts = {first, second};
    const char32_t ka = U'\u0915';
    // Guards the premise: if the primary font had this character, it would be returned at once and
    // the fallback order would not be exercised.
    ASSERT_FALSE(primary->HasGlyph(ka));
    EXPECT_EQ(TextLayout::FindFontFor(*primary, U'a'), primary.get());
    EXPECT_EQ(TextLayout::FindFontFor(*primary, ka), devanagari.get()) << "depth first, through first";
    // Order decides: with second ahead, its own chain comes first.
    second->fallbackFonts = {Private(kDevanagari)};
    // second now has its own Devanagari font, a different object from the one under first with the
    // same bytes. The pointer returned thus reveals which branch was searched first.
    primary->fallbackFonts = {second, first};
    EXPECT_EQ(TextLayout::FindFontFor(*primary, ka), second->fallbackFonts[0].get());

    TextLayout layout = TextLayout::Make("a\u0915a", primary, 30);
    // Three characters give three glyphs, and each glyph records the font it was found in, so one
    // line can mix fonts. A character found in a fallback does not count as missing.
    ASSERT_EQ(layout.lines[0].glyphs.size(), 3u);
    EXPECT_EQ(layout.lines[0].glyphs[0].font, primary.get());
    EXPECT_EQ(layout.lines[0].glyphs[1].font, second->fallbackFonts[0].get());
    EXPECT_EQ(layout.missingGlyphs, 0);
}

TEST_F(FontTest, CharactersNoFontHasAreCountedAsMissing) {
    auto font = Font::Default();
    ASSERT_TRUE(font);
    // Private-use and unassigned code points: no font of the chain draws them.
    TextLayout layout = TextLayout::Make("ok \U0010FFFD and \U000E01EF!", font, 24);
    EXPECT_EQ(layout.missingGlyphs, 2);
    // The two lookups differ when no font matches: FindFontFor() reports null, while FontFor()
    // hands back the starting font so that there is still something to draw with.
    EXPECT_EQ(TextLayout::FindFontFor(*font, U'\U0010FFFD'), nullptr);
    EXPECT_EQ(TextLayout::FontFor(*font, U'\U0010FFFD'), font.get()) << "drawn as the font's box";
    // The line break has no glyph to draw and must not be counted as missing.
    EXPECT_EQ(TextLayout::Make("plain text\nand more", font, 24).missingGlyphs, 0);
}

TEST_F(FontTest, AnOutlineGrowsTheGlyphImageOnEverySide) {
    auto font = Font::Default();
    ASSERT_TRUE(font);
    GlyphAtlas& atlas = GlyphAtlas::Get();
    // Both results are copied, so the second lookup cannot alter the measurements of the first.
    const GlyphAtlas::Glyph plain = atlas.Find(*font, U'H', 48, 0);
    const GlyphAtlas::Glyph outlined = atlas.Find(*font, U'H', 48, 4);
    ASSERT_GE(plain.page, 0);
    ASSERT_GE(outlined.page, 0);
    // An outline of 4 pixels adds 4 on each side, hence 8 to width and height. The left edge moves
    // by -4 and the top by +4, since top is measured upwards; the tolerances leave room for
    // rounding.
    EXPECT_NEAR(outlined.width, plain.width + 8, 2);
    EXPECT_NEAR(outlined.height, plain.height + 8, 2);
    EXPECT_NEAR(outlined.left, plain.left - 4, 1.5f);
    EXPECT_NEAR(outlined.top, plain.top + 4, 1.5f);
    // Past what the atlas keeps, the widest outline is drawn rather than a wrong cached one.
    EXPECT_EQ(atlas.Find(*font, U'H', 48, 500).width,
              atlas.Find(*font, U'H', 48, GlyphAtlas::kMaxOutline).width);
}

class WorldTextOutline : public EngineTest {
protected:
    // The drawn mesh's horizontal extent, in world units.
    static std::pair<float, int> Extent(TextRenderer& t, const Camera& camera) {
        DrawList list;
        t.Collect(camera, list);
        // Starting from reversed limits lets the first vertex set both. If nothing is drawn, the
        // result is a large negative width with 0 quads.
        float minX = 1e9f, maxX = -1e9f;
        int quads = 0;
        for (const DrawItem& d : list) {
            for (const Vector3& v : d.mesh->vertices()) {
                minX = std::min(minX, v.x);
                maxX = std::max(maxX, v.x);
            }
            // Four vertices make a quad. The count is that of the last item, while the extent
            // spans the whole list, so it is the full number when the text comes as a single item.
            quads = static_cast<int>(d.mesh->vertices().size() / 4);
        }
        return {maxX - minX, quads};
    }
};

TEST_F(WorldTextOutline, AnOutlineMaterialWidensWhatTheTextDraws) {
    World::Get().scenes().CreateScene("Text");
    auto* camera = Entity::Create("Camera")->AddComponent<Camera>();
    auto* t = Entity::Create("Label")->AddComponent<TextRenderer>();
    t->text = "BITE";
    t->size = 1;
    auto [plainWidth, plainQuads] = Extent(*t, *camera);
    // One quad for each of the four letters; this is the baseline for the outlined text.
    EXPECT_EQ(plainQuads, 4);

    auto outline = Material::FromJson(R"({"shader": "Text", "properties": {"_OutlineWidth": 0.1,
                                          "_OutlineColor": "#ff0000"}})",
                                      "Outline");
    ASSERT_TRUE(outline);
    t->SetSharedMaterial(outline);
    // The renderer's own width has not been set yet, so both width and colour come from the
    // material. The six-digit colour gets an alpha of 1.
    EXPECT_FLOAT_EQ(t->EffectiveOutlineWidth(), 0.1f);
    EXPECT_EQ(t->EffectiveOutlineColor(), (Color{1, 0, 0, 1}));
    auto [outlinedWidth, outlinedQuads] = Extent(*t, *camera);
    EXPECT_EQ(outlinedQuads, 8) << "an outline pass under the text";
    // 0.1 of the size on each side: about 0.2 wider.
    EXPECT_NEAR(outlinedWidth - plainWidth, 0.2f, 0.05f);

    t->outlineWidth = 0.05f;  // the renderer's own width wins over the material's
    auto [ownWidth, ownQuads] = Extent(*t, *camera);
    EXPECT_NEAR(ownWidth - plainWidth, 0.1f, 0.05f);
    // Colour follows the same source as width: once the renderer's own width is in use, its own
    // colour applies too, and the material's red is ignored.
    EXPECT_EQ(t->EffectiveOutlineColor(), Color::Black());
}

}  // namespace
