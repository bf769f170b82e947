// Every language the game ships draws its texts with no missing glyph: EN and VI with the default font,
// JA, ZH and KO with the font of their shipped bundle (falling back to the English font, as the language
// loader sets it), through the same layout the renderer and the headless runs use, and into the glyph
// images the renderer draws from.
#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/FileSystem.h"
#include "engine/render/Font.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/Material.h"
#include "engine/render/TextLayout.h"
#include "sdk/UtilsAssetBundle.h"

using namespace engine;
using Nubrisk::Utils::AssetBundle;

namespace {

struct Language {
    const char* code;
    const char* bundlePath;  // relative to the shipped-data folder; null: the default font
    const char* fontPath;
    const char* family;
    const char* sample;  // a level title, a result text and a phrase of the kind the game shows
};

const Language kLanguages[] = {
    {"EN", nullptr, nullptr, nullptr, "LEVEL 12 — Zombies are coming! Tap to bite, 100% brains."},
    {"VI", nullptr, nullptr, nullptr, "MÀN 12 — Xác sống đang đến! Chạm để cắn, ước mơ của người chơi."},
    {"JA", "Fonts/JA.bundle", "NotoSansCJKjp", "Noto Sans CJK JP",
     "レベル 12 ゾンビがやって来る！画面をタップして人間を噛もう。明日また来てね。"},
    {"ZH", "Fonts/ZH.bundle", "NotoSansCJKsc", "Noto Sans CJK SC",
     "第 12 关 僵尸来了！点击屏幕去咬人类。明天再来吧，继续游戏。"},
    {"KO", "Fonts/KO.bundle", "NotoSansCJKkr", "Noto Sans CJK KR",
     "레벨 12 좀비가 온다! 화면을 눌러 사람을 물어라. 내일 다시 와요."},
};

TEST(LanguageFontsTest, EveryLanguageDrawsItsTextWithoutAMissingGlyph) {
    auto english = Font::Default();
    ASSERT_TRUE(english) << "fonts-dejavu-core";
    for (const Language& lang : kLanguages) {
        SCOPED_TRACE(lang.code);
        std::shared_ptr<Font> font = english;
        std::shared_ptr<AssetBundle> bundle;
        if (lang.bundlePath) {
            std::string error;
            bundle = AssetBundle::LoadFromFile(
                FileSystem::Join(Application::streamingAssetsPath(), lang.bundlePath), &error);
            ASSERT_TRUE(bundle) << error;
            font = bundle->LoadFont(lang.fontPath);  // looked up in lower case
            ASSERT_TRUE(font);
            EXPECT_EQ(font->familyName(), lang.family);
            font->fallbackFonts = {english};
            // The outline material the language's outlined texts use.
            auto outline = bundle->LoadMaterial(std::string(lang.fontPath) + " Outline");
            ASSERT_TRUE(outline);
            EXPECT_GT(outline->GetFloat("_OutlineWidth"), 0.0f);
            ASSERT_TRUE(font->material);
        }
        TextLayout layout = TextLayout::Make(lang.sample, font, 40);
        EXPECT_EQ(layout.missingGlyphs, 0);
        ASSERT_EQ(layout.lines.size(), 1u);
        for (const auto& g : layout.lines[0].glyphs) {
            if (g.codepoint == U' ') continue;
            EXPECT_TRUE(g.font->HasGlyph(g.codepoint)) << static_cast<uint32_t>(g.codepoint);
            // Drawn as the renderer draws it: a glyph image with ink in it.
            const GlyphAtlas::Glyph& image = GlyphAtlas::Get().Find(*g.font, g.codepoint, layout.pixelSize);
            EXPECT_GE(image.page, 0) << static_cast<uint32_t>(g.codepoint);
            EXPECT_GT(image.width * image.height, 0.0f);
            // A bundle's script is drawn by the bundle font itself, never by a system font behind it.
            if (bundle && g.codepoint >= 0x3000) {
                EXPECT_EQ(g.font, font.get()) << "U+" << std::hex << static_cast<uint32_t>(g.codepoint);
            }
        }
        EXPECT_GT(layout.width, 200.0f);
    }
}

}  // namespace
