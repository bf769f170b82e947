// Choosing and loading a language: the device's language picks the file, the table is replaced only by a
// file that was read, damaged lines are reported and skipped, unknown languages and missing files leave the
// current texts in place.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "engine/device/SystemFacts.h"
#include "localisation/Localization.h"
#include "sdk/SaveString.h"
#include "tests/localisation/LocalizationFixture.h"

using engine::LogCapture;
using engine::LogLevel;

namespace {

TEST_F(LocalizationTest, MissingIdsAnswerTheIdItselfBeforeAndAfterALoad) {
    // The table is reached through static calls, so it can be asked before a Localization exists;
    // it must then be empty rather than left over from another test.
    EXPECT_TRUE(Localization::contents().empty());
    EXPECT_EQ(Localization::GetTextWithID("UI_LEVEL"), "UI_LEVEL");
    EXPECT_EQ(Localization::GetTextWithID(""), "");

    UseOwnData();
    ShipText("EN", "UI_LEVEL|LEVEL {0}\n");
    Localization* l = MakeLocalization(PlainTable());
    ASSERT_TRUE(LoadAndWait(*l, "EN", true));
    EXPECT_EQ(Localization::GetTextWithID("UI_LEVEL"), "LEVEL {0}");
    // Ids are matched with their case, so the lower-case form counts as missing and is answered
    // with itself.
    EXPECT_EQ(Localization::GetTextWithID("ui_level"), "ui_level");
    EXPECT_EQ(Localization::GetTextWithID("END_SPITCHAIN_1"), "END_SPITCHAIN_1");
}

TEST_F(LocalizationTest, TheDeviceLanguagePicksTheLanguage) {
    struct Case {
        const char* language;
        const char* country;
        const char* expected;
    };
    // Vietnamese is recognised in either case and with or without a country; the other languages
    // here fall to English, Japanese among them, although the shipped table has a JA entry.
    const Case cases[] = {
        {"vi", "VN", "VI"}, {"vi", "", "VI"},   {"VI", "", "VI"},   {"en", "US", "EN"},
        {"ja", "JP", "EN"}, {"zh", "CN", "EN"}, {"ko", "KR", "EN"}, {"fr", "FR", "EN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + "_" + c.country);
        EXPECT_EQ(Localization::LanguageForLocale({c.language, c.country}), c.expected);
    }
}

TEST_F(LocalizationTest, TheLocaleOfTheEnvironmentPicksTheLanguage) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> environment;
        const char* expected;
    };
    // LC_ALL is asked before LC_MESSAGES and LANG. In the third row it says Japanese, which gives
    // EN, and the Vietnamese LANG behind it is not consulted.
    const Case cases[] = {
        {"LANG Vietnamese", {{"LANG", "vi_VN.UTF-8"}}, "VI"},
        {"LC_MESSAGES over LANG", {{"LC_MESSAGES", "vi_VN"}, {"LANG", "en_US.UTF-8"}}, "VI"},
        {"LC_ALL over everything", {{"LC_ALL", "ja_JP.UTF-8"}, {"LANG", "vi_VN.UTF-8"}}, "EN"},
        {"Japanese device", {{"LANG", "ja_JP.UTF-8"}}, "EN"},
        {"C locale", {{"LANG", "C.UTF-8"}}, "EN"},
        {"nothing set", {}, "EN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Answers from the case's map instead of the process environment, so the result does not
        // depend on the machine. An unset name gives null, as the C getenv does.
        auto getenv = [&c](const char* name) -> const char* {
            auto it = c.environment.find(name);
            return it == c.environment.end() ? nullptr : it->second.c_str();
        };
        EXPECT_EQ(Localization::LanguageForLocale(engine::LocaleFromEnvironment(getenv)), c.expected);
    }
}

TEST_F(LocalizationTest, InitializeLoadsTheShippedTextsOfTheDeviceLanguageAndSavesTheChoice) {
    struct Case {
        const char* deviceLanguage;
        const char* expected;
        const char* levelTitle;
    };
    const Case cases[] = {{"vi", "VI", "MÀN {0}"}, {"ja", "EN", "LEVEL {0}"}, {"en", "EN", "LEVEL {0}"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deviceLanguage);
        TearDown();  // a fresh run for each device: no texts yet
        SetUp();
        // The locale is set after SetUp, which installs a new device, and before Initialize, which
        // reads it.
        SetDeviceLanguage(c.deviceLanguage);
        Localization* l = MakeLocalization();  // the shipped language table
        l->Initialize();
        // The language is already chosen when Initialize returns, while its texts arrive some
        // frames later; that is why the title is checked only after WaitForText.
        EXPECT_EQ(l->CurrentLanguage(), c.expected);
        ASSERT_NE(l->CurrentLanguageInfo(), nullptr);
        EXPECT_EQ(l->CurrentLanguageInfo()->Name, c.expected);
        EXPECT_EQ(engine::Preferences::GetString(Nubrisk::SDK::SaveString::LANGUAGE), c.expected);
        ASSERT_TRUE(WaitForText("UI_LEVEL"));
        EXPECT_EQ(Localization::GetTextWithID("UI_LEVEL"), c.levelTitle);
    }
}

TEST_F(LocalizationTest, ADamagedFileLoadsItsGoodLinesAndNamesEachBadOne) {
    UseOwnData();
    ShipText("EN", "A|one\nA LINE WITHOUT A BAR\nB|two\nC|\xFF\xFE\n");
    Localization* l = MakeLocalization(PlainTable());
    LogCapture log;
    ASSERT_TRUE(LoadAndWait(*l, "EN", true));
    EXPECT_EQ(Localization::GetTextWithID("A"), "one");
    EXPECT_EQ(Localization::GetTextWithID("B"), "two");
    // The id of a skipped line is not in the table, so it is answered with itself.
    EXPECT_EQ(Localization::GetTextWithID("C"), "C");
    // Exactly two errors: one for each bad line and none for the file as a whole.
    EXPECT_EQ(log.Count(LogLevel::Error), 2u);
    EXPECT_TRUE(log.Contains("[Localization]A LINE WITHOUT A BAR-line 2 has no \"|\""));
    EXPECT_TRUE(log.Contains("[Localization]C-line 4 is not UTF-8 text"));
}

TEST_F(LocalizationTest, AMissingOrEmptyFileKeepsTheTextsAlreadyLoaded) {
    UseOwnData();
    ShipText("EN", "UI_LEVEL|LEVEL {0}");
    Localization* l = MakeLocalization(PlainTable());
    ASSERT_TRUE(LoadAndWait(*l, "EN", true));

    {
        SCOPED_TRACE("missing file");
        LogCapture log;
        // No VI file has been shipped yet. The load still calls back and the current language
        // becomes VI, while the English texts stay in the table.
        ASSERT_TRUE(LoadAndWait(*l, "VI"));
        EXPECT_EQ(l->CurrentLanguage(), "VI");
        EXPECT_EQ(Localization::GetTextWithID("UI_LEVEL"), "LEVEL {0}");
        EXPECT_TRUE(log.Contains("Localizations/VI.txt could not be read"));
        EXPECT_TRUE(log.Contains("[Localization]Cannot find language VI"));
    }
    {
        SCOPED_TRACE("empty file");
        ShipText("VI", "");
        LogCapture log;
        // VI is already the current language after the step before, so without forcing, this load
        // would return at once and never open the empty file.
        ASSERT_TRUE(LoadAndWait(*l, "VI", true));
        EXPECT_EQ(Localization::GetTextWithID("UI_LEVEL"), "LEVEL {0}");
        EXPECT_TRUE(log.Contains("[Localization]Cannot find language VI"));
    }
    {
        SCOPED_TRACE("a good file replaces the whole table");
        ShipText("VI", "UI_NEXT|TIẾP");
        ASSERT_TRUE(LoadAndWait(*l, "VI", true));
        EXPECT_EQ(Localization::GetTextWithID("UI_NEXT"), "TIẾP");
        // The English entry is gone and its id is answered with itself: a good file replaces the
        // table and is not merged into it.
        EXPECT_EQ(Localization::GetTextWithID("UI_LEVEL"), "UI_LEVEL");
    }
}

TEST_F(LocalizationTest, AnUnknownLanguageIsRefusedAfterItWasSaved) {
    UseOwnData();
    ShipText("EN", "A|one");
    Localization* l = MakeLocalization(PlainTable());
    ASSERT_TRUE(LoadAndWait(*l, "EN", true));
    LogCapture log;
    bool called = false;
    // LoadAndWait is not used because the callback must not come; the five frames after this give
    // a late one the chance to show itself.
    l->LoadLanguage("FR", false, [&called] { called = true; });
    Frames(5);
    EXPECT_FALSE(called);
    EXPECT_TRUE(log.Contains("[Localization]Language FR has not supported yet"));
    EXPECT_EQ(l->CurrentLanguage(), "EN");
    EXPECT_EQ(l->CurrentLanguageInfo()->Name, "EN");
    // The saved choice is FR even though the language in use is still EN.
    EXPECT_EQ(engine::Preferences::GetString(Nubrisk::SDK::SaveString::LANGUAGE), "FR");
    EXPECT_EQ(Localization::GetTextWithID("A"), "one");
}

TEST_F(LocalizationTest, TheCurrentLanguageIsNotReloadedUnlessForced) {
    UseOwnData();
    ShipText("EN", "A|one");
    Localization* l = MakeLocalization(PlainTable());
    ASSERT_TRUE(LoadAndWait(*l, "EN", true));
    // The file is changed behind the loaded table, so the text of A tells whether it was read
    // again.
    ShipText("EN", "A|changed");

    bool called = false;
    l->LoadLanguage("EN", false, [&called] { called = true; });
    EXPECT_TRUE(called);  // at once, with nothing read
    Frames(5);
    EXPECT_EQ(Localization::GetTextWithID("A"), "one");

    ASSERT_TRUE(LoadAndWait(*l, "EN", true));
    EXPECT_EQ(Localization::GetTextWithID("A"), "changed");
}

TEST_F(LocalizationTest, TheCallbackComesAfterTheTextsOnALaterFrame) {
    UseOwnData();
    ShipText("VI", "A|một");
    Localization* l = MakeLocalization(PlainTable());
    std::string seen;
    l->LoadLanguage("VI", false, [&seen] { seen = Localization::GetTextWithID("A"); });
    // Straight after the call neither has happened: the callback has not run, and A is still
    // answered with its own id.
    EXPECT_EQ(seen, "");
    EXPECT_EQ(Localization::GetTextWithID("A"), "A");
    for (int i = 0; i < 30 && seen.empty(); ++i) Frames(1);
    // Had the callback come before the texts, it would have recorded the id "A" instead of the
    // text.
    EXPECT_EQ(seen, "một");
}

TEST_F(LocalizationTest, TheTextsOutliveTheEntityThatLoadedThem) {
    UseOwnData();
    ShipText("EN", "A|one");
    Localization* l = MakeLocalization(PlainTable());
    ASSERT_TRUE(LoadAndWait(*l, "EN", true));
    // The frame after this lets the destruction take effect. The table is not owned by the
    // component, so GetTextWithID keeps answering when Instance is null; l must not be used from
    // here on.
    engine::Entity::Destroy(&l->entity());
    Frames(1);
    EXPECT_EQ(Localization::Instance(), nullptr);
    EXPECT_EQ(Localization::GetTextWithID("A"), "one");
}

}  // namespace
