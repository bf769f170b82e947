// The audio setting: how it drives the mixer, its save on pause and its reload in the next run.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "SoundSystemFixture.h"
#include "engine/core/AppLifecycle.h"
#include "engine/core/Log.h"

using engine::AppLifecycle;
using engine::LogCapture;
using engine::LogLevel;

namespace {

// The mapping is 80 * (volume - 1) dB, a straight line from -80 at 0 to 0 at 1. For 0.75 that is
// 80 * -0.25 = -20. The decibel values in the tests below follow from it.
TEST(SoundLevel, IsLinearInDecibelsFromSilenceToFullVolume) {
    EXPECT_FLOAT_EQ(SoundSystem::Level(1.0f), 0.0f);
    EXPECT_FLOAT_EQ(SoundSystem::Level(0.0f), SoundSystem::MIN_MIXER_VALUE);
    EXPECT_FLOAT_EQ(SoundSystem::Level(0.75f), -20.0f);
    EXPECT_FLOAT_EQ(SoundSystem::Level(0.8f), -16.0f);
    EXPECT_FLOAT_EQ(SoundSystem::Level(0.5f), -40.0f);
}

// One row of the mixer table: act runs on a freshly started sound system at full volume, then the
// named mixer parameter must read dB.
struct MixerCase {
    const char* name;
    std::function<void(SoundSystem&)> act;
    // A view does not own its text, so rows must name parameters with string literals or other
    // text that outlives the table.
    std::string_view parameter;
    float dB;
};

const MixerCase kMixerCases[] = {
    {"MusicOff", [](SoundSystem& s) { s.OnEnableMusic(false); }, "MusicVolume", -80},
    {"MusicBackOnAtItsVolume",
     [](SoundSystem& s) {
         // A volume other than the default is stored first. Switching music back on must bring
         // back -40, where a plain reset to full volume would give 0.
         s.OnMusicVolumeChange(0.5f);
         s.OnEnableMusic(false);
         s.OnEnableMusic(true);
     },
     "MusicVolume", -40},
    {"EffectsOff", [](SoundSystem& s) { s.OnEnableSFX(false); }, "SFXVolume", -80},
    {"AmbienceOff", [](SoundSystem& s) { s.OnEnableAmb(false); }, "AmbienceVolume", -80},
    {"SettingsViewMusicSwitchAlsoSilencesAmbience",
     [](SoundSystem& s) {
         s.OnSoundStatusChanged(SoundType::MUSIC, false);
         s.OnSoundStatusChanged(SoundType::AMBIENCE, false);
     },
     "AmbienceVolume", -80},
    {"EffectsVolume", [](SoundSystem& s) { s.OnVolumeChanged(SoundType::SFX, 0.25f); }, "SFXVolume", -60},
    {"LowerBGM", [](SoundSystem& s) { s.LowerBGMVolume(); }, "MusicVolume", -20},
    {"ResumeBGM",
     [](SoundSystem& s) {
         // Lowering gives -20 dB, and resuming goes back to the stored volume, here the default
         // 1.0, which is 0 dB.
         s.LowerBGMVolume();
         s.ResumeBGMVolume();
     },
     "MusicVolume", 0},
    {"ReduceLoopsMusic", [](SoundSystem& s) { s.ReduceLoopTypeVolume(); }, "MusicVolume", -16},
    {"ReduceLoopsAmbience", [](SoundSystem& s) { s.ReduceLoopTypeVolume(); }, "AmbienceVolume", -16},
    {"ReduceLoopsLeavesEffects", [](SoundSystem& s) { s.ReduceLoopTypeVolume(); }, "SFXVolume", 0},
    {"ResumeLoops",
     [](SoundSystem& s) {
         s.ReduceLoopTypeVolume();
         s.ResumeLoopTypeVolume();
     },
     "MusicVolume", 0},
    {"ReduceByPercentOfStoredVolume",
     [](SoundSystem& s) {
         // The percentage applies to the stored volume: 0.5 * 0.5 = 0.25, and 80 * (0.25 - 1) =
         // -60. Applied to full volume it would give -40.
         s.OnMusicVolumeChange(0.5f);
         s.OnVolumeChangeByPercent(SoundType::MUSIC, 0.5f);
     },
     "MusicVolume", -60},
    {"LowerBGMWhileMusicIsOffStaysSilent",
     [](SoundSystem& s) {
         // The switch wins over the temporary level. If lowering ignored it, the parameter would
         // rise from -80 to -20 and the music would be heard again.
         s.OnEnableMusic(false);
         s.LowerBGMVolume();
     },
     "MusicVolume", -80},
    {"MasterOff", [](SoundSystem& s) { s.OnMasterVolumeChange(0); }, "MasterVolume", -80},
};

class SoundMixer : public SoundSystemTest, public ::testing::WithParamInterface<MixerCase> {};

TEST_P(SoundMixer, SettingOperationSetsTheExposedLevel) {
    ASSERT_TRUE(sound);
    GetParam().act(*sound);
    EXPECT_FLOAT_EQ(Db(GetParam().parameter), GetParam().dB);
}

// The row name becomes part of the test name, so it must be unique in the table and consist of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Table, SoundMixer, ::testing::ValuesIn(kMixerCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SoundSystemTest, StartsAtFullVolumeAndTheDefaultsAreWrittenAtTheFirstPause) {
    ASSERT_TRUE(sound);
    EXPECT_TRUE(sound->IsMusicEnable() && sound->IsSFXEnable() && sound->IsAmbEnable());
    for (auto parameter : {"MasterVolume", "MusicVolume", "SFXVolume", "AmbienceVolume"})
        EXPECT_FLOAT_EQ(Db(parameter), 0) << parameter;
    EXPECT_EQ(Saved(), "<none>");  // changes live in memory until the pause
    AppLifecycle::SetPaused(true);
    // Compared as exact text, so the order of the members and the form of the numbers count as
    // well. Renaming or reordering a member breaks this check.
    EXPECT_EQ(Saved(), R"({"sfxVolume":1.0,"musicVolume":1.0,"ambVolume":1.0,"musicEnabled":true,)"
                       R"("sfxEnabled":true,"ambEnabled":true})");
}

TEST_F(SoundSystemTest, DisabledMusicStoresAVolumeChangeAndPlaysItOnceEnabled) {
    ASSERT_TRUE(sound);
    sound->OnEnableMusic(false);
    sound->OnMusicVolumeChange(0.5f);
    // The stored volume and the mixer level are separate: the change is kept at once, while the
    // mixer stays silent until music is switched on.
    EXPECT_FLOAT_EQ(sound->setting.musicVolume, 0.5f);
    EXPECT_FLOAT_EQ(Db("MusicVolume"), -80);
    sound->OnEnableMusic(true);
    EXPECT_FLOAT_EQ(Db("MusicVolume"), -40);
}

TEST_F(SoundSystemTest, DisabledEffectsSilenceThePlayersThroughTheirMixerGroup) {
    ASSERT_TRUE(sound);
    engine::AudioSource* player = sound->PlaySFX(SoundIDs::UI_ACCEPT);
    ASSERT_TRUE(player);
    // The output gain is read after a frame, so that the mixer levels have reached the player.
    Frames(1);
    EXPECT_FLOAT_EQ(player->outputGain(), 1.0f);
    sound->OnEnableSFX(false);
    Frames(1);
    // Compared with exact zero: -80 dB as a plain ratio would be 0.0001, but the bottom of the
    // scale has to be true silence.
    EXPECT_EQ(player->outputGain(), 0.0f);
    engine::AudioSource* music = sound->PlayBGM(SoundIDs::BGM);
    ASSERT_TRUE(music);
    sound->LowerBGMVolume();
    Frames(1);
    // 10^(-20/20) = 0.1.
    EXPECT_NEAR(music->outputGain(), 0.1f, 1e-5);  // -20 dB
}

TEST_F(SoundSystemTest, SettingIsSavedOnPauseAndRestoredInTheNextRun) {
    ASSERT_TRUE(sound);
    sound->OnEnableMusic(false);
    sound->OnEnableAmb(false);
    sound->OnSFXVolumeChange(0.5f);
    engine::AppLifecycle::Quit();  // a normal exit pauses first
    // Restart resets the world and with it the old sound system, so the old pointer is dead from
    // here.
    SoundSystem* next = Restart();
    ASSERT_TRUE(next);
    // Db reads the mixer through the fixture's pointer, which therefore has to follow the new
    // instance before any level is checked.
    sound = next;
    EXPECT_FALSE(sound->IsMusicEnable());
    EXPECT_FALSE(sound->IsAmbEnable());
    EXPECT_TRUE(sound->IsSFXEnable());
    EXPECT_FLOAT_EQ(sound->setting.sfxVolume, 0.5f);
    EXPECT_FLOAT_EQ(Db("MusicVolume"), -80);
    EXPECT_FLOAT_EQ(Db("SFXVolume"), -40);
    EXPECT_FLOAT_EQ(Db("AmbienceVolume"), 0);  // the ambience state is applied only when it is switched
}

TEST_F(SoundSystemTest, LoweredMusicIsNeverSavedAndTheStoredVolumeComesBack) {
    ASSERT_TRUE(sound);
    sound->OnMusicVolumeChange(0.5f);
    // The temporary level, -20, differs from the stored one, -40, so the checks below can tell
    // which of the two was saved.
    sound->LowerBGMVolume();
    EXPECT_FLOAT_EQ(Db("MusicVolume"), -20);
    AppLifecycle::SetPaused(true);
    // The comma in the searched text ends the number, so a value such as 0.55 would not match.
    EXPECT_NE(Saved().find(R"("musicVolume":0.5,)"), std::string::npos) << Saved();
    sound = Restart();
    ASSERT_TRUE(sound);
    EXPECT_FLOAT_EQ(Db("MusicVolume"), -40);
}

TEST_F(SoundSystemTest, OtherAppsAudioMutesTheGameAtStartAndOnEveryResume) {
    bool otherPlaying = true;
    // The query holds a reference to the local flag, so the test can change the answer later. It
    // is installed before Restart because the first check happens during the start. TearDown
    // removes it.
    SoundSystem::SetOtherAudioSourcesQuery([&otherPlaying] { return otherPlaying; });
    sound = Restart();
    ASSERT_TRUE(sound);
    EXPECT_FLOAT_EQ(Db("MasterVolume"), -80);
    AppLifecycle::SetPaused(true);
    // The flag changes while the game is paused, so the new level can only come from asking again
    // on resume.
    otherPlaying = false;
    AppLifecycle::SetPaused(false);
    EXPECT_FLOAT_EQ(Db("MasterVolume"), 0);
    AppLifecycle::SetPaused(true);
    otherPlaying = true;
    AppLifecycle::SetPaused(false);
    EXPECT_FLOAT_EQ(Db("MasterVolume"), -80);
}

// Until its first frame the sound system has not applied the saved setting and still holds
// defaults. A pause in that state must not write them over what the player saved.
TEST_F(SoundSystemTest, PauseBeforeTheFirstFrameKeepsTheSavedSetting) {
    const std::string saved = R"({"musicEnabled":false})";
    // Repeats the steps of Make by hand, because Make runs a frame and would start the component
    // too early.
    engine::World::Reset();
    engine::Preferences::Reload();
    engine::Preferences::SetString("AUDIO_SETTING", saved);
    engine::World::Get().scenes().CreateScene("Boot");
    engine::Entity* templ = engine::Prefabs::Load("Audio/Prefabs/SoundSystem");
    ASSERT_TRUE(templ);
    engine::Entity::Instantiate(*templ);  // awake, not yet started
    AppLifecycle::SetPaused(true);
    EXPECT_EQ(Saved(), saved);
    AppLifecycle::SetPaused(false);
    Frames(1);
    // The fixture's pointer belongs to the world that was reset above, so the live instance is
    // looked up.
    ASSERT_TRUE(SoundSystem::Instance());
    EXPECT_FALSE(SoundSystem::Instance()->IsMusicEnable());
}

struct DamagedCase {
    const char* name;
    const char* text;
};

// Several rows pair a bad member with a readable `"musicEnabled":false`. Since music must come out
// enabled, they show that one bad member discards the whole setting and not just itself.
const DamagedCase kDamaged[] = {
    {"NotJson", "{\"sfxVolume\":1.0,"},
    {"Empty", ""},
    {"AnArray", "[1, 2]"},
    {"TextForAVolume", R"({"musicVolume":"loud","musicEnabled":false})"},
    {"NumberForAFlag", R"({"musicEnabled":0})"},
    {"VolumeAboveOne", R"({"musicVolume":3.0,"musicEnabled":false})"},
    {"NegativeVolume", R"({"sfxVolume":-0.5})"},
};

class DamagedSetting : public SoundSystemTest, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedSetting, FallsBackToTheDefaultsWithOneErrorLine) {
    // Has to be stored before Restart, which reloads the preferences and reads the setting while
    // starting.
    engine::Preferences::SetString("AUDIO_SETTING", GetParam().text);
    LogCapture log;
    sound = Restart();
    ASSERT_TRUE(sound);
    // An ASSERT because the next line indexes the first log line.
    ASSERT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains("[SoundSystem]The saved audio setting cannot be read")) << log.Lines()[0].text;
    EXPECT_TRUE(sound->IsMusicEnable() && sound->IsSFXEnable());
    EXPECT_FLOAT_EQ(sound->setting.musicVolume, 1.0f);
    EXPECT_FLOAT_EQ(sound->setting.sfxVolume, 1.0f);
    EXPECT_FLOAT_EQ(Db("MusicVolume"), 0);
    EXPECT_FLOAT_EQ(Db("SFXVolume"), 0);
    EXPECT_EQ(Saved(), GetParam().text);  // untouched until the next pause writes a good one
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedSetting, ::testing::ValuesIn(kDamaged),
                         [](const auto& info) { return std::string(info.param.name); });

// A member left out is not damage: it takes its default without an error, and the members that are
// present still count. This lets a setting saved with fewer members load.
TEST_F(SoundSystemTest, PartialSettingKeepsTheDefaultsOfTheMembersLeftOut) {
    engine::Preferences::SetString("AUDIO_SETTING", R"({"musicEnabled":false})");
    LogCapture log;
    sound = Restart();
    ASSERT_TRUE(sound);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    EXPECT_FALSE(sound->IsMusicEnable());
    EXPECT_TRUE(sound->IsSFXEnable());
    EXPECT_FLOAT_EQ(sound->setting.sfxVolume, 1.0f);
}

}  // namespace
