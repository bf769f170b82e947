// The text components: the localised text of their id on their widget when enabled, the language-changed
// notification, the two-number question format, and the components as scene data names them.
#include <gtest/gtest.h>

#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Query.h"
#include "engine/core/SceneManager.h"
#include "engine/render/TextRenderer.h"
#include "engine/ui/Text.h"
#include "gameplay/EventListener.h"
#include "localisation/AutoLoadFontUI.h"
#include "localisation/AutoLoadLocalization.h"
#include "localisation/AutoLoadLocalizationUI.h"
#include "localisation/CalculatorQuestionLocalization.h"
#include "tests/localisation/LocalizationFixture.h"

using engine::LogCapture;

namespace {

// A test first ships and loads its texts with Ship, then builds components with Make. The order
// matters because a component looks its text up when it is enabled and does not follow a later
// load by itself.
class TextComponentsTest : public LocalizationTest {
protected:
    // Takes lines of the form ID|text. The Localization object is made on the first call and
    // reused afterwards, so a second call replaces the texts under the same object. ASSERT_TRUE
    // leaves only this helper when it fails, not the test that called it.
    void Ship(std::string_view texts) {
        UseOwnData();
        ShipText("EN", texts);
        if (!localization_) localization_ = MakeLocalization(PlainTable());
        ASSERT_TRUE(LoadAndWait(*localization_, "EN", true));
    }
    // The widget goes on first, and the component picks it up as UpdateText without being told.
    // String_ID can only be set after AddComponent, so the component is switched off and on to
    // look up the right id.
    template <class Widget, class C>
    C* Make(const std::string& id, const std::string& templateText = "") {
        engine::Entity* e = engine::Entity::Create("Label");
        e->AddComponent<Widget>()->text = templateText;
        auto* c = e->AddComponent<C>();
        c->String_ID = id;
        Reenable(c);
        return c;
    }
    static void Reenable(engine::Component* c) {
        c->SetEnabled(false);
        c->SetEnabled(true);
    }
    Localization* localization_ = nullptr;
};

TEST_F(TextComponentsTest, TheWidgetShowsTheTextOfItsIdOrTheIdAndKeepsItsOwnForABlankText) {
    // The doubled backslash puts a backslash and an n into the shipped text, as a translator would
    // type them; the expected value of MULTI has a real line break in their place.
    Ship("UI_NEXT|NEXT\nBLANK|   \nEMPTY|\nMULTI|two\\nlines");
    struct Case {
        const char* id;
        const char* expected;
    };
    const Case cases[] = {
        {"UI_NEXT", "NEXT"},   {"MULTI", "two\nlines"}, {"NOT_THERE", "NOT_THERE"},
        {"BLANK", "template"}, {"EMPTY", "template"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        auto* ui = Make<engine::Text, AutoLoadLocalizationUI>(c.id, "template");
        EXPECT_EQ(ui->UpdateText->text, c.expected);
        auto* world = Make<engine::TextRenderer, AutoLoadLocalization>(c.id, "template");
        EXPECT_EQ(world->UpdateText->text, c.expected);
    }
}

TEST_F(TextComponentsTest, UpdateTextCanNameAWidgetOnAnotherEntity) {
    Ship("UI_SETTINGS|SETTINGS");
    engine::Entity* title = engine::Entity::Create("Title");
    auto* titleText = title->AddComponent<engine::Text>();
    engine::Entity* holder = engine::Entity::Create("Holder");
    auto* own = holder->AddComponent<engine::Text>();
    auto* c = holder->AddComponent<AutoLoadLocalizationUI>();
    c->String_ID = "UI_SETTINGS";
    // Set before re-enabling, so the text goes to the named widget. The Text on the component's
    // own entity has to stay empty, although it would be the one used by default.
    c->UpdateText = titleText;
    Reenable(c);
    EXPECT_EQ(titleText->text, "SETTINGS");
    EXPECT_EQ(own->text, "");
}

TEST_F(TextComponentsTest, TheLanguageChangedNotificationRefreshesUntilTheComponentIsGone) {
    auto* listener = engine::Entity::Create("Events")->AddComponent<EventListener>();
    Ship("UI_NEXT|NEXT");
    auto* text = Make<engine::Text, AutoLoadLocalizationUI>("UI_NEXT");
    // This entity has no text widget, yet its component subscribes all the same, which makes the
    // count below 2.
    auto* font = engine::Entity::Create("Font")->AddComponent<AutoLoadFontUI>();
    Frames(1);  // Start subscribes
    EXPECT_EQ(listener->LanguageChangedEvents.Count(), 2u);

    // Replaces the text under the same id, so that the old and the new value tell whether the
    // component has looked it up again.
    ShipText("EN", "UI_NEXT|GO ON");
    ASSERT_TRUE(LoadAndWait(*localization_, "EN", true));
    EXPECT_EQ(text->UpdateText->text, "NEXT");  // loading alone does not raise it
    listener->DispatchLanguageChanged();
    EXPECT_EQ(text->UpdateText->text, "GO ON");

    // The frame after these calls lets the destruction go through. A subscription left behind
    // would make the dispatch below call into a component that no longer exists.
    engine::Entity::Destroy(&text->entity());
    engine::Entity::Destroy(&font->entity());
    Frames(1);
    EXPECT_EQ(listener->LanguageChangedEvents.Count(), 0u);
    listener->DispatchLanguageChanged();  // nothing left to call
}

TEST_F(TextComponentsTest, WithoutAnEventListenerTheComponentsStillWork) {
    Ship("UI_NEXT|NEXT");
    // The test means nothing if the fixture brings a listener of its own, hence the assertion. The
    // log then covers enabling, Start and destruction, each of which has to cope without one.
    ASSERT_EQ(EventListener::Instance(), nullptr);
    LogCapture log;
    auto* text = Make<engine::Text, AutoLoadLocalizationUI>("UI_NEXT");
    Frames(2);  // Start finds no listener to subscribe to
    EXPECT_EQ(text->UpdateText->text, "NEXT");
    engine::Entity::Destroy(&text->entity());
    Frames(1);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
}

TEST_F(TextComponentsTest, AQuestionFillsItsTwoNumbersIntoTheFormat) {
    Ship(
        "Q|Reach {0} humans in {1} moves\nSWAPPED|{1} moves for {0}\nBROKEN|Reach {2} humans\nPLAIN|No "
        "numbers");
    struct Case {
        const char* id;
        float result;
        float steps;
        const char* expected;
    };
    // {0} is result and {1} is steps, so a translation may put them in either order. Whole floats
    // print without decimals: 12 gives "12" and 3.5 gives "3.5". An unknown id has no placeholders
    // and comes through unchanged.
    const Case cases[] = {
        {"Q", 1, 2, "Reach 1 humans in 2 moves"},
        {"Q", 12, 3.5f, "Reach 12 humans in 3.5 moves"},
        {"SWAPPED", 4, 9, "9 moves for 4"},
        {"PLAIN", 4, 9, "No numbers"},
        {"MISSING", 4, 9, "MISSING"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        engine::Entity* e = engine::Entity::Create("Question");
        e->AddComponent<engine::TextRenderer>();
        auto* q = e->AddComponent<CalculatorQuestionLocalization>();
        // The id and both numbers have to be in place before Reenable, because the text is
        // composed at that moment.
        q->String_ID = c.id;
        q->result = c.result;
        q->steps = c.steps;
        Reenable(q);
        EXPECT_EQ(q->UpdateText->text, c.expected);
    }
    // {2} asks for a third number where two are given. The text is then shown unformatted and the
    // problem goes to the log, so a bad translation does not stop the game.
    LogCapture log;
    auto* broken = Make<engine::TextRenderer, CalculatorQuestionLocalization>("BROKEN");
    EXPECT_EQ(broken->UpdateText->text, "Reach {2} humans");
    EXPECT_TRUE(log.Contains("[Localization]BROKEN is no format of two numbers"));
}

// Ship is not called here, so localization_ stays null and the Localization that the scene creates
// is used through Instance(). The component names and fields in the scene text are the ones that
// scene data has to use.
TEST_F(TextComponentsTest, SceneDataNamesTheComponentsAndTheShippedLanguageTable) {
    const char* scene = R"({"entities": [
      {"name": "Localization", "components": [
        {"type": "Localization.Localization", "languageData": "Data/Languages"}]},
      {"name": "Next", "components": [
        {"type": "Text", "text": "template"},
        {"type": "Localization.AutoLoadLocalizationUI", "String_ID": "UI_NEXT"},
        {"type": "Localization.AutoLoadFontUI", "fontSize": "MEDIUM_LARGE", "IsOutlineText": true}]},
      {"name": "Question", "components": [
        {"type": "TextRenderer"},
        {"type": "Localization.CalculatorQuestionLocalization", "String_ID": "UI_LEVEL", "result": 7}]}
    ]})";
    LogCapture log;
    ASSERT_NE(engine::World::Get().scenes().LoadSceneFromText("Boot", scene), nullptr);
    Frames(1);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
    Localization* l = Localization::Instance();
    ASSERT_NE(l, nullptr);
    ASSERT_TRUE(l->languageData);
    EXPECT_EQ(l->languageData->infos.size(), 5u);
    // Starts the loading of the texts, which is not finished on return; WaitForText lets it
    // complete before anything is checked.
    l->Initialize();
    ASSERT_TRUE(WaitForText("UI_NEXT"));

    engine::Entity* next = engine::FindEntity("Next");
    ASSERT_NE(next, nullptr);
    // Enabled before the texts came: the id shows until the component is enabled again.
    EXPECT_EQ(next->GetComponent<engine::Text>()->text, "UI_NEXT");
    // Both components are refreshed: the first sets the text, the second the size and material.
    // MEDIUM_LARGE comes out as 60, and IsOutlineText selects the outline material of the current
    // language.
    Reenable(next->GetComponent<AutoLoadLocalizationUI>());
    Reenable(next->GetComponent<AutoLoadFontUI>());
    EXPECT_EQ(next->GetComponent<engine::Text>()->text, "NEXT");
    EXPECT_EQ(next->GetComponent<engine::Text>()->fontSize, 60);
    EXPECT_EQ(next->GetComponent<engine::Text>()->material, l->CurrentLanguageInfo()->OutlineMaterial);

    engine::Entity* question = engine::FindEntity("Question");
    ASSERT_NE(question, nullptr);
    // Here result is 7 from the scene data, which turns the title format into "LEVEL 7"; steps is
    // not given, and the format has no use for it.
    Reenable(question->GetComponent<CalculatorQuestionLocalization>());
    EXPECT_EQ(question->GetComponent<engine::TextRenderer>()->text, "LEVEL 7");
}

}  // namespace
