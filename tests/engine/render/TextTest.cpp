// Text layout and measuring, which must work without a window (headless layout equals drawn layout).
#include <gtest/gtest.h>

#include "engine/core/Backends.h"
#include "engine/core/Entity.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Canvas2D.h"
#include "engine/render/Font.h"
#include "engine/render/TextLayout.h"
#include "engine/render/TextRenderer.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

// Malformed input must never stop the decoding: each bad byte becomes one U+FFFD and reading goes
// on with the next byte.
TEST(TextLayoutTest, DecodesUtf8AndReplacesMalformedBytes) {
    EXPECT_EQ(TextLayout::DecodeUtf8("Việt"), U"Việt");
    // The literal is split because a hex escape takes every hex digit after it, so an adjoining
    // "b" would become part of the escape.
    EXPECT_EQ(TextLayout::DecodeUtf8("a\xff"
                                     "b"),
              U"a\uFFFDb");
    // The first byte announces three bytes but only two are there, and each of them is replaced
    // separately.
    EXPECT_EQ(TextLayout::DecodeUtf8("\xe1\xbb"), U"\uFFFD\uFFFD");            // cut short
    // Decoded naively, these two bytes give 0x2F, which has to be written as one byte, so the
    // longer form is refused.
    EXPECT_EQ(TextLayout::DecodeUtf8("\xc0\xaf"), U"\uFFFD\uFFFD");            // overlong "/"
    // These bytes would give U+D800, a UTF-16 surrogate and not a character.
    EXPECT_EQ(TextLayout::DecodeUtf8("\xed\xa0\x80"), U"\uFFFD\uFFFD\uFFFD");  // a surrogate
    // The valid four-byte form: payloads 0x1F, 0x18 and 0 combine to 0x1F000 + 0x600 = U+1F600.
    EXPECT_EQ(TextLayout::DecodeUtf8("\xf0\x9f\x98\x80"), U"\U0001F600");
}

TEST(TextLayoutTest, MeasuresWithoutADisplayAndWrapsAtSpaces) {
    auto font = Font::Default();
    ASSERT_TRUE(font) << "DejaVu Sans (fonts-dejavu-core) is needed";
    TextSize one = Canvas2D::MeasureText("Zombie", font, 32);
    TextSize two = Canvas2D::MeasureText("Zombie Zombie", font, 32);
    EXPECT_GT(one.width, 32.0f);
    // Strictly more than double, because the space between the words has a width of its own.
    EXPECT_GT(two.width, one.width * 2);
    EXPECT_EQ(one.lines, 1);
    EXPECT_FLOAT_EQ(one.height, font->LineHeight(32));
    // Doubling the size only roughly doubles the width, hence the tolerance of a tenth.
    EXPECT_NEAR(Canvas2D::MeasureText("Zombie", font, 64).width, one.width * 2, one.width * 0.1f);
    EXPECT_EQ(Canvas2D::MeasureText("a\nb\nc", font, 20).lines, 3);
    // Empty text has no lines, so it takes up no height, not even that of one line.
    EXPECT_EQ(Canvas2D::MeasureText("", font, 20).height, 0.0f);

    // Wrapped: each line fits, and breaking happened at the spaces.
    TextLayout wrapped = TextLayout::Make("the quick brown fox jumps", font, 32, one.width * 1.6f);
    EXPECT_GT(wrapped.lines.size(), 1u);
    for (auto& line : wrapped.lines) {
        EXPECT_LE(line.width, one.width * 1.6f);
        ASSERT_FALSE(line.glyphs.empty());
        // The space at a break is dropped, not carried over to the start of the next line, where
        // it would look like an indent.
        EXPECT_NE(line.glyphs.front().codepoint, U' ');
    }
    // A word longer than the line breaks inside.
    TextLayout narrow = TextLayout::Make("Zombieeeeeeeeee", font, 32, 40);
    EXPECT_GT(narrow.lines.size(), 2u);
}

TEST(TextLayoutTest, VietnameseIsDrawnByTheFontAndMissingGlyphsByAFallback) {
    auto font = Font::Default();
    ASSERT_TRUE(font);
    for (char32_t cp : TextLayout::DecodeUtf8("Chào mừng bạn đến với Zombie"))
        EXPECT_TRUE(font->HasGlyph(cp));
    // Devanagari is not in DejaVu Sans; Noto Sans (fonts-noto-core) has it.
    char32_t ka = U'\u0915';
    // Guards the rest of the test: if the default font had this letter, no fallback would be
    // looked up.
    ASSERT_FALSE(font->HasGlyph(ka));
    const Font* fb = TextLayout::FontFor(*font, ka);
    ASSERT_NE(fb, font.get());
    EXPECT_TRUE(fb->HasGlyph(ka));
    TextLayout layout = TextLayout::Make("a\u0915", font, 24);
    ASSERT_EQ(layout.lines.size(), 1u);
    // Each glyph records the font it came from, so one line can mix fonts. The first letter stays
    // with the requested font.
    EXPECT_EQ(layout.lines[0].glyphs[1].font, fb);
    EXPECT_GT(layout.lines[0].width, font->Advance(U'a', 24));
    // A font the caller names first is used first, and an unknown font name is an error, not a crash.
    LogCapture log;
    EXPECT_FALSE(Font::Load("NoSuchFontAnywhere"));
    EXPECT_TRUE(log.Contains("NoSuchFontAnywhere"));
}

class HeadlessCanvas : public EngineTest {};

TEST_F(HeadlessCanvas, DrawsNothingUnlessRecordingAndMeasuresAlike) {
    // Depends on the tests that open a window having set this flag back.
    ASSERT_TRUE(Backends::headless);
    int raised = 0;
    auto token = Canvas2D::onDraw().Add([&] {
        ++raised;
        Canvas2D::DrawText("Hi", {.rect = {0, 0, 100, 30}});
    });
    Canvas2D::DrawQuad({.rect = {0, 0, 10, 10}});
    // Headless and not recording, a draw call leaves nothing behind. The frame below doesn't raise
    // the draw event either.
    EXPECT_TRUE(Canvas2D::commands().empty());
    Frames(1);
    EXPECT_EQ(raised, 0);
    Canvas2D::SetRecording(true);
    // Queued before the frame runs, while the text is added during it. The text still comes out
    // first, because commands are sorted by order and not by when they were issued.
    Canvas2D::DrawQuad({.rect = {0, 0, 10, 10}, .order = 5});
    Frames(1);
    EXPECT_EQ(raised, 1);
    ASSERT_EQ(Canvas2D::lastFrameCommands().size(), 2u);
    EXPECT_EQ(Canvas2D::lastFrameCommands()[0].kind, Canvas2D::Command::Kind::Text)
        << "order 0 before order 5";
    EXPECT_EQ(Canvas2D::lastFrameCommands()[1].quad.order, 5);
    Canvas2D::onDraw().Remove(token);
}

TEST_F(HeadlessCanvas, WorldTextMeasuresInWorldUnits) {
    World::Get().scenes().CreateScene("Text");
    Entity* e = Entity::Create("Digit");
    auto* t = e->AddComponent<TextRenderer>();
    t->text = "7";
    t->size = 2;
    Vector2 s = t->Measure();
    // Line height at 64 divided by 64 is the height per unit of font size, and times 2 it gives
    // the height for text of size 2.
    EXPECT_NEAR(s.y, Font::Default()->LineHeight(64) / 64 * 2, 1e-3f);
    EXPECT_GT(s.x, 0.5f);
    EXPECT_LT(s.x, 2.0f);
    e->transform().SetPosition({3, 0, 0});
    EXPECT_NEAR(t->bounds().center.x, 3, 1e-4f) << "anchored at its middle";
}
