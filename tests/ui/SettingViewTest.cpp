// The settings view: the Morse entry of the debug code, the two sound toggles and the version line.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "core/GameApplication.h"
#include "engine/core/DevConsole.h"
#include "engine/core/Preferences.h"
#include "localisation/Localization.h"
#include "sdk/GameInfo.h"
#include "tests/ui/MenuViewFixture.h"
#include "ui/CheatCodeEntry.h"
#include "ui/SettingView.h"

namespace {

// Frames of 1/8 s add up exactly, so "w1" is precisely one second.
constexpr float STEP = 0.125f;

// Steps separated by spaces: runs of '0'/'1' are taps, "w<seconds>" waits. Returns whether the code was
// completed at some point.
bool Tap(CheatCodeEntry& entry, const std::string& steps, const std::string& code) {
    // Taps take no time: only the "w" steps call Tick(). In "0 w0.5 1 w0.5" the second symbol
    // therefore arrives after exactly 4 frames and the letter's second is over after 8.
    std::istringstream in(steps);
    std::string step;
    bool completed = false;
    while (in >> step) {
        if (step[0] == 'w') {
            // Adding 0.5 rounds to the nearest frame before the cast truncates: w4.875 gives 39
            // frames, one short of five seconds.
            int frames = static_cast<int>(std::stof(step.substr(1)) / STEP + 0.5f);
            // Tick() stands on the left of the || so that it still runs after the code was
            // completed. The other way round, short-circuiting would stop the clock and leave
            // later letters unread.
            for (int i = 0; i < frames; ++i) completed = entry.Tick(STEP, code) || completed;
        } else {
            for (char c : step) entry.AddCheatSignal(c);
        }
    }
    return completed;
}

// One row of the table below. wordAfter is the word still held when all steps are done; a
// completed code leaves it empty, just as a dropped word does, so `completes` tells the two apart.
struct MorseCase {
    const char* what;
    const char* code;
    const char* steps;
    bool completes;
    const char* wordAfter;
};

}  // namespace

TEST(CheatCodeEntryTest, MorseTableHoldsLettersAndDigitsAsDotsZeroDashesOne) {
    const auto& map = CheatCodeEntry::MorseCodeMap();
    // 26 letters and 10 digits.
    EXPECT_EQ(map.size(), 36u);
    EXPECT_EQ(map.at("01"), 'a');
    EXPECT_EQ(map.at("1000"), 'b');
    EXPECT_EQ(map.at("1100"), 'z');
    EXPECT_EQ(map.at("01111"), '1');
    EXPECT_EQ(map.at("11111"), '0');
    EXPECT_EQ(map.at("11110"), '9');
}

// The half-second case pins that a later symbol does not restart the letter's second: 0 at 0 s and
// 1 at 0.5 s are read together as "a" at 1 s. In the split case the 0 is read alone as "e", which
// cannot start "ab". The 4.875 s case shows that a letter begun in time still counts, although it
// is read 5.875 s after the one before.
TEST(CheatCodeEntryTest, LettersAreReadOneSecondAfterTheirFirstSymbol) {
    // a = 01, b = 1000, e = 0, s = 000, o = 111.
    const MorseCase cases[] = {
        {"two right letters", "ab", "01 w1 1000 w1", true, ""},
        {"symbols of one letter spread within the second", "ab", "0 w0.5 1 w0.5 1000 w1", true, ""},
        {"a letter split across its second reads as two", "ab", "0 w1 1 w1", false, ""},
        {"wrong second letter drops the word", "ab", "01 w1 0 w1", false, ""},
        {"wrong first letter drops the word", "ab", "1000 w1", false, ""},
        {"the word waits for its second letter", "ab", "01 w1", false, "a"},
        {"six symbols drop the signal and the word", "ab", "01 w1 101010 w1", false, ""},
        {"five symbols are still one letter", "s1", "000 w1 01111 w1", true, ""},
        {"an unknown run drops the word", "ab", "01 w1 00110 w1", false, ""},
        {"five seconds without a letter discard the word", "ab", "01 w1 w5 1000 w1", false, ""},
        {"just under five seconds keeps the word", "ab", "01 w1 w4.875 1000 w1", true, ""},
        {"after a discard a new word starts", "ab", "01 w1 w5 01 w1 1000 w1", true, ""},
        {"three-letter code", "sos", "000 w1 111 w1 000 w1", true, ""},
        {"an empty code never matches", "", "01 w1", false, ""},
        {"upper-case codes cannot be entered", "A", "01 w1", false, ""},
    };
    for (const MorseCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new entry for each row, so no word or timer carries over from the row before.
        CheatCodeEntry entry;
        EXPECT_EQ(Tap(entry, c.steps, c.code), c.completes);
        EXPECT_EQ(entry.currentCheatWord, c.wordAfter);
        // Every row ends with at least a second of waiting after its last tap, so no symbols may
        // be left unread.
        EXPECT_EQ(entry.currentCheatSignal, "");
    }
}

TEST(CheatCodeEntryTest, SixthSymbolClearsAtOnceAndRestartsTheClock) {
    CheatCodeEntry entry;
    // Leaves "a" as the word and four symbols pending, half a second into their letter. The two
    // taps below make six, and no Tick() follows, so the clearing must happen inside
    // AddCheatSignal().
    Tap(entry, "01 w1 0101 w0.5", "ab");
    EXPECT_EQ(entry.currentCheatWord, "a");
    entry.AddCheatSignal('0');
    entry.AddCheatSignal('1');
    EXPECT_EQ(entry.currentCheatSignal, "");
    EXPECT_EQ(entry.currentCheatWord, "");
    EXPECT_EQ(entry.cheatSignalTimer, 0.0f);
}

class SettingViewTest : public MenuViewTest {
protected:
    // Returns once the manager is ready or the frame limit is reached; null if the pushed view is
    // not a SettingView.
    engine::Ref<SettingView> PushSettings() {
        auto view = Push<SettingView>("UI/Views/SettingView", UILayer::FOREGROUND);
        EXPECT_TRUE(view);
        return view;
    }
    // What the toggle's own caption says, with the text it should say for on or off.
    static std::string Caption(engine::Image& button) {
        // The fallback text makes a missing caption fail the comparison with a readable message
        // instead of dereferencing null.
        auto* text = button.entity().GetComponentInChildren<engine::Text>();
        return text ? text->text : "(no caption)";
    }
    static std::string Says(bool on) { return Localization::GetTextWithID(on ? "UI_ON" : "UI_OFF"); }
};

TEST_F(SettingViewTest, MusicButtonTogglesMusicAndAmbienceAndTheSavedSetting) {
    auto view = PushSettings();
    ASSERT_TRUE(view);
    ASSERT_EQ(view->sprites.size(), 2u);
    // `sprites` is indexed by ACTIVE and DEACTIVE, so its size is asserted before the first use.
    EXPECT_EQ(view->musicButton->sprite, view->sprites[SettingView::ACTIVE]);

    EXPECT_TRUE(Press(view->entity(), "MusicButton"));
    EXPECT_FALSE(sound->IsMusicEnable());
    EXPECT_FALSE(sound->IsAmbEnable());
    EXPECT_TRUE(sound->IsSFXEnable());
    EXPECT_EQ(view->musicButton->sprite, view->sprites[SettingView::DEACTIVE]);
    // If both ids gave the same text, for instance because the texts were not loaded, the caption
    // checks below would pass whatever the button showed.
    EXPECT_NE(Says(true), Says(false));
    EXPECT_EQ(Caption(*view->musicButton), Says(false));
    EXPECT_EQ(Caption(*view->sfxButton), Says(true));
    EXPECT_LT(view->musicButton->color.g, view->sfxButton->color.g);  // greyed out while off
    // The preferences are read after a pause, so this pins that the setting is stored by the time
    // the application is paused, not that the press itself stores it. The search expects the JSON
    // without a space after the colon.
    sound->OnApplicationPause(true);
    EXPECT_NE(engine::Preferences::GetString("AUDIO_SETTING", "").find("\"musicEnabled\":false"),
              std::string::npos)
        << engine::Preferences::GetString("AUDIO_SETTING", "");

    EXPECT_TRUE(Press(view->entity(), "MusicButton"));
    EXPECT_TRUE(sound->IsMusicEnable());
    EXPECT_TRUE(sound->IsAmbEnable());
    EXPECT_EQ(view->musicButton->sprite, view->sprites[SettingView::ACTIVE]);
    EXPECT_EQ(Caption(*view->musicButton), Says(true));
    // With both sounds on the two buttons must match again, so the grey is fully undone.
    EXPECT_EQ(view->musicButton->color, view->sfxButton->color);
}

TEST_F(SettingViewTest, EffectsButtonTogglesEffectsOnly) {
    auto view = PushSettings();
    ASSERT_TRUE(view);
    EXPECT_TRUE(Press(view->entity(), "SFXButton"));
    EXPECT_FALSE(sound->IsSFXEnable());
    // Music has to stay on here, whereas the music button takes the ambience with it.
    EXPECT_TRUE(sound->IsMusicEnable());
    EXPECT_EQ(view->sfxButton->sprite, view->sprites[SettingView::DEACTIVE]);
    EXPECT_EQ(view->musicButton->sprite, view->sprites[SettingView::ACTIVE]);
    sound->OnApplicationPause(true);
    EXPECT_NE(engine::Preferences::GetString("AUDIO_SETTING", "").find("\"sfxEnabled\":false"),
              std::string::npos);
}

// The build's version and number as GameInfo.json states them.
std::string VersionLine() {
    auto info = Nubrisk::GameInfo::Load();
    EXPECT_TRUE(info);
    // Version 1.2 with build number 34 reads "v1.2(34)". The check above does not stop the
    // function, so a null info still needs its own answer.
    return info ? "v" + info->buildVersion + "(" + info->buildNumber + ")" : std::string("no GameInfo");
}

TEST_F(SettingViewTest, OpensShowingTheCurrentSettingAndTheVersionLine) {
    // Switched off before the view exists, so the view has to read the sound system's state when
    // it opens rather than assume that both are on.
    sound->OnEnableMusic(false);
    auto view = PushSettings();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->musicButton->sprite, view->sprites[SettingView::DEACTIVE]);
    EXPECT_EQ(view->sfxButton->sprite, view->sprites[SettingView::ACTIVE]);
    EXPECT_EQ(Caption(*view->musicButton), Says(false));
    EXPECT_EQ(Caption(*view->sfxButton), Says(true));
    EXPECT_EQ(view->debugInfo->text, VersionLine());
}

TEST_F(SettingViewTest, TappedCodeTurnsOnDebugModeAndTheConsole) {
    // The code is set before the view is pushed. The presses below also toggle the sounds, as the
    // same two buttons serve as the Morse keys.
    GameApplication::Instance()->SetDebugCode("ab");
    auto view = PushSettings();
    ASSERT_TRUE(view);
    // a: dot (effects) dash (music); b: dash dot dot dot.
    for (const char* name : {"SFXButton", "MusicButton"}) Press(view->entity(), name);
    // 9 frames of 0.125 s are 1.125 s, one frame more than the second after which a letter is
    // read.
    Frames(9, STEP);
    EXPECT_EQ(view->cheat.currentCheatWord, "a");
    for (const char* name : {"MusicButton", "SFXButton", "SFXButton", "SFXButton"})
        Press(view->entity(), name);
    // All four symbols of the "b" are in, but the letter is not read until its second is over, so
    // debug mode must still be off.
    EXPECT_FALSE(GameApplication::Instance()->IsDebugMode());
    Frames(9, STEP);
    EXPECT_TRUE(GameApplication::Instance()->IsDebugMode());
    EXPECT_NE(engine::DevConsole::Active(), nullptr);
    EXPECT_EQ(view->debugInfo->text, "Cheat Activated");
    // Exactly one pulse: the single presses and the first letter must not give any.
    ASSERT_EQ(device_->haptics.size(), 1u);
    EXPECT_EQ(device_->haptics[0], engine::HapticPulse::Success);
}

TEST_F(SettingViewTest, WrongLetterShowsNothing) {
    GameApplication::Instance()->SetDebugCode("ab");
    auto view = PushSettings();
    ASSERT_TRUE(view);
    for (const char* name : {"SFXButton", "MusicButton"}) Press(view->entity(), name);
    Frames(9, STEP);
    // A lone dot is "e", not the "b" that the code needs next. The entry fails silently: no pulse,
    // and the version line stays.
    Press(view->entity(), "SFXButton");
    Frames(9, STEP);
    EXPECT_FALSE(GameApplication::Instance()->IsDebugMode());
    EXPECT_EQ(view->debugInfo->text, VersionLine());
    EXPECT_TRUE(device_->haptics.empty());
}

TEST_F(SettingViewTest, EntryStartsEmptyEachTimeTheViewLoads) {
    GameApplication::Instance()->SetDebugCode("ab");
    auto view = PushSettings();
    ASSERT_TRUE(view);
    for (const char* name : {"SFXButton", "MusicButton"}) Press(view->entity(), name);
    // The "a" is read before closing, so there is a half-entered word that could wrongly survive
    // into the next view.
    Frames(9, STEP);
    EXPECT_TRUE(Press(view->entity(), "CloseButton"));
    RunUntilReady();
    // The Ref turns false because closing destroys the view, so the push below has to build a new
    // one with its own entry.
    EXPECT_FALSE(view);
    view = PushSettings();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->cheat.currentCheatWord, "");
}

TEST_F(SettingViewTest, ChatButtonOpensTheBuildsChatLink) {
    auto view = PushSettings();
    ASSERT_TRUE(view);
    // Asserted first, since an empty link would also equal an empty opened URL in the last check.
    ASSERT_FALSE(view->chatURL.empty());
    EXPECT_TRUE(Press(view->entity(), "ChatButton"));
    // The null device records the links it is asked to open, so the test can compare them.
    ASSERT_EQ(device_->openedUrls.size(), 1u);
    EXPECT_EQ(device_->openedUrls[0], view->chatURL);
}
