// The font of a language: JA takes its font and materials from its shipped bundle, with the English font
// behind it, and hands them back when another language is loaded; a bundle that cannot be used leaves the
// language on the default font. The font components put what the current language has on their widgets.
#include <gtest/gtest.h>

#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/render/Font.h"
#include "engine/render/Material.h"
#include "engine/render/TextRenderer.h"
#include "engine/ui/Text.h"
#include "localisation/AutoLoadFont.h"
#include "localisation/AutoLoadFontUI.h"
#include "sdk/UtilsAssetBundle.h"
#include "tests/localisation/LocalizationFixture.h"

using engine::LogCapture;

namespace {

// Builds a label entity whose widget is added before the font component, so the component has a
// widget to find. IsOutlineText can only be set once the component exists, and the font components
// act when they are enabled, hence the switch off and on before the component is returned.
template <class Widget, class FontComponent>
FontComponent* MakeFontText(bool outline) {
    engine::Entity* e = engine::Entity::Create("Label");
    e->AddComponent<Widget>();
    auto* c = e->AddComponent<FontComponent>();
    c->IsOutlineText = outline;
    c->SetEnabled(false);  // enabled again with the setting in place
    c->SetEnabled(true);
    return c;
}

// Tests call this after a language change or a changed setting, because a font component applies
// the current language on being enabled and does not follow a later load by itself.
void Reenable(engine::Component* c) {
    c->SetEnabled(false);
    c->SetEnabled(true);
}

TEST_F(LocalizationTest, JapaneseTakesItsBundleFontAndGivesItBackForEnglish) {
    Localization* l = MakeLocalization();  // the shipped language table
    // English is loaded first so that its font is at hand to compare with: it is what the labels
    // start on, what must stand behind the Japanese font, and what must come back at the end.
    ASSERT_TRUE(LoadAndWait(*l, "EN", true));
    const LanguageInfo* en = l->CurrentLanguageInfo();
    ASSERT_TRUE(en && en->RegularFont);
    auto* uiLabel = MakeFontText<engine::Text, AutoLoadFontUI>(true);
    // One label is outlined and the other is not, and each uses a different widget type, so the
    // checks after the switch cover both components and both materials.
    auto* worldLabel = MakeFontText<engine::TextRenderer, AutoLoadFont>(false);
    engine::Text* uiText = uiLabel->UpdateText.Get();
    ASSERT_NE(uiText, nullptr);
    EXPECT_EQ(uiText->font, en->RegularFont);
    ASSERT_TRUE(uiText->material);
    EXPECT_GT(uiText->material->GetFloat("_OutlineWidth"), 0.0f);

    // Capturing starts before the load, since the report of the missing Japanese texts is written
    // while that load runs.
    LogCapture log;
    ASSERT_TRUE(LoadAndWait(*l, "JA"));
    LanguageInfo* ja = l->CurrentLanguageInfo();
    ASSERT_EQ(ja->Name, "JA");
    ASSERT_TRUE(ja->RegularFont);
    EXPECT_EQ(ja->RegularFont->familyName(), "Noto Sans CJK JP");
    EXPECT_TRUE(ja->RegularFont->HasGlyph(U'ゾ'));
    ASSERT_EQ(ja->RegularFont->fallbackFonts.size(), 1u);
    EXPECT_EQ(ja->RegularFont->fallbackFonts[0], en->RegularFont);
    ASSERT_TRUE(ja->RegularMaterial);
    EXPECT_EQ(ja->RegularMaterial, ja->RegularFont->material);
    ASSERT_TRUE(ja->OutlineMaterial);
    EXPECT_GT(ja->OutlineMaterial->GetFloat("_OutlineWidth"), 0.0f);
    // Holding a share of the bundle keeps the object alive after the localization lets go of it,
    // so the test can still ask whether it was unloaded.
    std::shared_ptr<Nubrisk::Utils::AssetBundle> bundle = l->FontBundle();
    ASSERT_TRUE(bundle);
    // No Japanese texts ship: the English ones stay, and the missing file says so.
    EXPECT_TRUE(log.Contains("Cannot find language JA"));
    EXPECT_EQ(Localization::GetTextWithID("UI_NEXT"), "NEXT");

    // Widgets change when their components are next enabled.
    EXPECT_EQ(uiText->font, en->RegularFont);
    Reenable(uiLabel);
    Reenable(worldLabel);
    EXPECT_EQ(uiText->font, ja->RegularFont);
    EXPECT_EQ(uiText->material, ja->OutlineMaterial);
    engine::TextRenderer* worldText = worldLabel->UpdateText.Get();
    EXPECT_EQ(worldText->font, ja->RegularFont);
    EXPECT_EQ(worldText->sharedMaterial(), ja->RegularMaterial);

    // The entry's own pointer is emptied by the next load, so a second reference is kept to
    // recognise the font on the widget afterwards.
    std::shared_ptr<engine::Font> japaneseFont = ja->RegularFont;
    ASSERT_TRUE(LoadAndWait(*l, "EN"));
    EXPECT_TRUE(bundle->unloaded());
    EXPECT_FALSE(l->FontBundle());
    // The table entry itself stays valid after the switch; only the font and materials it held are
    // given up.
    EXPECT_FALSE(ja->RegularFont);
    EXPECT_FALSE(ja->RegularMaterial);
    EXPECT_FALSE(ja->OutlineMaterial);
    // What a widget already took keeps drawing.
    EXPECT_EQ(uiText->font, japaneseFont);
    EXPECT_TRUE(japaneseFont->HasGlyph(U'ゾ'));
    Reenable(uiLabel);
    EXPECT_EQ(uiText->font, en->RegularFont);
}

TEST_F(LocalizationTest, ABundleThatCannotBeUsedLeavesTheLanguageOnTheDefaultFont) {
    struct Case {
        const char* name;
        const char* bundlePath;
        const char* fontPath;
        const char* logged;
    };
    // Three ways to fail: the path leads nowhere, it leads to a file of another kind, or the
    // bundle opens but lacks the named font. UseOwnData is not called, so the paths are looked up
    // in the shipped data.
    const Case cases[] = {
        {"no such bundle", "Fonts/XX.bundle", "NotoSansCJKjp", "[AssetBundle]"},
        {"not a bundle", "Config/data.bin", "NotoSansCJKjp", "[AssetBundle]"},
        {"no such font in the bundle", "Fonts/JA.bundle", "NotoSansCJKxx", "[AssetBundle]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh world by running the fixture's steps by hand. TearDown comes
        // first because the framework has already called SetUp, and the last SetUp is closed by
        // the framework's own TearDown.
        TearDown();
        SetUp();
        auto table = std::make_shared<LanguageData>();
        table->infos = {Info("EN"), Info("JA", c.bundlePath, c.fontPath, "NotoSansCJKjp Outline")};
        Localization* l = MakeLocalization(table);
        auto* label = MakeFontText<engine::Text, AutoLoadFontUI>(false);
        LogCapture log;
        // The callback must still arrive: a font that cannot be had does not stop the language
        // from loading.
        ASSERT_TRUE(LoadAndWait(*l, "JA", true));
        EXPECT_TRUE(log.Contains(c.logged));
        EXPECT_FALSE(l->CurrentLanguageInfo()->RegularFont);
        Reenable(label);
        EXPECT_FALSE(label->UpdateText->font);  // the widget's default font
    }
}

TEST_F(LocalizationTest, FontComponentsDoNothingBeforeALanguageIsChosen) {
    auto* label = MakeFontText<engine::Text, AutoLoadFontUI>(true);
    MakeLocalization();
    Reenable(label);
    // The widget is fetched from the entity because UpdateText, the component's own reference to
    // it, is still empty here.
    auto* text = label->entity().GetComponent<engine::Text>();
    EXPECT_FALSE(label->UpdateText);  // not even the widget is looked for
    EXPECT_FALSE(text->font);
    EXPECT_FALSE(text->material);
    EXPECT_EQ(text->fontSize, 14);
}

TEST_F(LocalizationTest, AutoLoadFontUISetsTheSizeTheLanguageGivesANamedSize) {
    struct Case {
        FONT_SIZE size;
        int points;
    };
    // The last row casts 42, which is none of the named sizes, and expects 50, the same as MEDIUM.
    const Case cases[] = {
        {FONT_SIZE::SUPER_LARGE, 105}, {FONT_SIZE::VERY_LARGE, 85}, {FONT_SIZE::LARGE, 70},
        {FONT_SIZE::MEDIUM_LARGE, 60}, {FONT_SIZE::MEDIUM, 50},     {FONT_SIZE::MEDIUM_SMALL, 45},
        {FONT_SIZE::SMALL, 40},        {FONT_SIZE::VERY_SMALL, 35}, {static_cast<FONT_SIZE>(42), 50},
    };
    UseOwnData();
    ShipText("EN", "A|1");
    auto table = PlainTable();
    table->infos[0].LargeMediumFontSize = 58;  // a language's own size wins over the default
    Localization* l = MakeLocalization(table);
    ASSERT_TRUE(LoadAndWait(*l, "EN", true));
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.size));
        auto* label = MakeFontText<engine::Text, AutoLoadFontUI>(false);
        label->fontSize = c.size;
        // MakeFontText has already enabled the component once with its initial size, so it must be
        // enabled again to apply the one just set.
        Reenable(label);
        // MEDIUM_LARGE expects 58 from the table set up above, while the plain LanguageInfo on the
        // next line still answers 60; for the other sizes both give the same number.
        EXPECT_EQ(label->UpdateText->fontSize, c.size == FONT_SIZE::MEDIUM_LARGE ? 58 : c.points);
        EXPECT_EQ(LanguageInfo{}.GetSize(c.size), c.points);
    }
    auto* fixed = MakeFontText<engine::Text, AutoLoadFontUI>(false);
    fixed->ShouldUpdateFontSize = false;
    // 33 is none of the sizes in the table above, so a component that wrote a size despite the
    // setting would be noticed.
    fixed->UpdateText->fontSize = 33;
    Reenable(fixed);
    EXPECT_EQ(fixed->UpdateText->fontSize, 33);
}

}  // namespace
