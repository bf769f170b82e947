/*
 * Checks the mixer's gain arithmetic, its named parameters, its JSON parser and how a source takes
 * its gain from a group. A parameter is a decibel value set by name; a group's effective gain is
 * the product of the linear gains, 10^(dB/20), from the group up to the master, with -80 dB and
 * below counting as zero and boosts stopping at +20 dB. The mixers come from JSON text, from the
 * built-in setup or from the shared default, whose run-time values last until World::Reset.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <limits>

#include "AudioFixture.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Log.h"

using namespace engine;

namespace {

struct RoutingCase {
    // Shown on failure and also turned into the test's name, so two rows must still differ once
    // spaces and signs are taken out.
    const char* what;
    float master, music, sfx, ambience;      // dB set on the four exposed parameters
    float musicGain, sfxGain, ambienceGain;  // expected effective linear gains
};

// The sound settings map a 0..1 volume v to 80 v - 80 dB: 1 -> 0 dB, 0.75 -> -20 dB, 0.5 -> -40 dB, 0 -> -80
// dB.
const RoutingCase kRouting[] = {
    {"all at 0 dB", 0, 0, 0, 0, 1, 1, 1},
    {"master -6.02 dB halves everything", -6.0206f, 0, 0, 0, 0.5f, 0.5f, 0.5f},
    {"music lowered to -20 dB only", 0, -20, 0, 0, 0.1f, 1, 1},
    {"effects at -40 dB", 0, 0, -40, 0, 1, 0.01f, 1},
    {"master and group multiply", -20, 0, -20, -6.0206f, 0.1f, 0.01f, 0.05f},
    {"-80 dB on a group silences only it", 0, -80, 0, 0, 0, 1, 1},
    {"-80 dB on master silences all", -80, 0, 0, 0, 0, 0, 0},
    {"below -80 dB is silent too", 0, 0, -200, 0, 1, 0, 1},
    {"-79 dB is quiet but not silent", 0, 0, 0, -79, 1, 1, 0.000112202f},
    {"boost of +6.02 dB doubles", 6.0206f, 0, 0, 0, 2, 2, 2},
    {"boosts stop at +20 dB", 40, 0, 0, 0, 10, 10, 10},
};

// GoogleTest finds this by the argument's type and prints the row's text; without it a failure
// would show the struct as raw bytes.
void PrintTo(const RoutingCase& c, std::ostream* os) {
    *os << c.what;
}

class MixerRouting : public AudioTest, public ::testing::WithParamInterface<RoutingCase> {};

TEST_P(MixerRouting, EffectiveGainIsTheProductOfGroupGains) {
    const RoutingCase& c = GetParam();
    auto mixer = AudioMixer::BuiltIn();
    ASSERT_TRUE(mixer->SetFloat("MasterVolume", c.master));
    ASSERT_TRUE(mixer->SetFloat("MusicVolume", c.music));
    ASSERT_TRUE(mixer->SetFloat("SFXVolume", c.sfx));
    ASSERT_TRUE(mixer->SetFloat("AmbienceVolume", c.ambience));
    // The tolerance is relative, with a floor for rows that expect 0. The floor of 1e-7 is tight
    // enough to tell silence from plain arithmetic, as -80 dB worked out would be 0.0001.
    auto near = [](float expected) { return std::max(1e-7f, std::abs(expected) * 1e-4f); };
    EXPECT_NEAR(mixer->FindGroup("Music")->EffectiveGain(), c.musicGain, near(c.musicGain));
    EXPECT_NEAR(mixer->FindGroup("SFX")->EffectiveGain(), c.sfxGain, near(c.sfxGain));
    // For example, master at -20 dB and ambience at -6.0206 dB give 0.1 x 0.5 = 0.05.
    EXPECT_NEAR(mixer->FindGroup("Ambience")->EffectiveGain(), c.ambienceGain, near(c.ambienceGain));
}

INSTANTIATE_TEST_SUITE_P(Table, MixerRouting, ::testing::ValuesIn(kRouting),
                         [](const ::testing::TestParamInfo<RoutingCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so the other characters are dropped.
                             std::string name;
                             for (const char* c = info.param.what; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

using Mixer = AudioTest;

TEST_F(Mixer, ParametersReadBackClampedAndResetToTheAssetDefault) {
    auto mixer = AudioMixer::FromJson(R"({"groups": [
        {"name": "Master", "exposed": "MasterVolume"},
        {"name": "SFX", "parent": "Master", "exposed": "SFXVolume", "volume": -3}]})",
                                      "test");
    ASSERT_TRUE(mixer);
    // A value the mixer would not give, so a GetFloat that succeeds without writing is noticed.
    float v = 123;
    ASSERT_TRUE(mixer->GetFloat("SFXVolume", v));
    EXPECT_FLOAT_EQ(v, -3);
    EXPECT_TRUE(mixer->SetFloat("SFXVolume", -16));
    ASSERT_TRUE(mixer->GetFloat("SFXVolume", v));
    EXPECT_FLOAT_EQ(v, -16);
    // Accepted, but it reads back as the silence floor and not as -120.
    EXPECT_TRUE(mixer->SetFloat("SFXVolume", -120));
    mixer->GetFloat("SFXVolume", v);
    EXPECT_FLOAT_EQ(v, AudioMixer::kSilentDb);
    // Goes back to the -3 given in the JSON, not to 0 dB.
    EXPECT_TRUE(mixer->ClearFloat("SFXVolume"));
    mixer->GetFloat("SFXVolume", v);
    EXPECT_FLOAT_EQ(v, -3);
}

TEST_F(Mixer, UnknownParametersAndNonNumbersAreRefusedWithAWarning) {
    auto mixer = AudioMixer::BuiltIn();
    LogCapture log;
    // Must survive the failed read below: an unknown name leaves the caller's variable alone.
    float v = 7;
    EXPECT_FALSE(mixer->SetFloat("musicvolume", -10));  // names are exact
    EXPECT_FALSE(mixer->GetFloat("Nope", v));
    EXPECT_FLOAT_EQ(v, 7);
    ASSERT_TRUE(mixer->SetFloat("MusicVolume", -10));
    EXPECT_FALSE(mixer->SetFloat("MusicVolume", std::numeric_limits<float>::quiet_NaN()));
    mixer->GetFloat("MusicVolume", v);
    EXPECT_FLOAT_EQ(v, -10);  // the bad value did not land
    // Three calls are refused but two warnings are expected, so a refusal does not always log one
    // of its own.
    EXPECT_EQ(log.Count(LogLevel::Warning), 2u);
    EXPECT_TRUE(log.Contains("musicvolume"));
}

TEST_F(Mixer, BrokenMixerFilesAreRejectedWithAReason) {
    // Each row breaks one rule. The first group is the root and may go without a parent; the fifth
    // row shows that a later group may not.
    struct Case {
        const char* json;
        const char* reason;
    } cases[] = {
        {"{", "not valid JSON"},
        {R"({"groups": []})", "at least one group"},
        {R"({"groups": [{"name": "M"}, {"name": "A", "parent": "X"}]})", "parent \"X\""},
        {R"({"groups": [{"name": "M"}, {"name": "M", "parent": "M"}]})", "declared twice"},
        {R"({"groups": [{"name": "M"}, {"name": "A"}]})", "needs a \"parent\""},
        {R"({"groups": [{"name": "M", "exposed": "V"}, {"name": "A", "parent": "M", "exposed": "V"}]})",
         "exposed twice"},
        {R"({"groups": [{"name": "M", "volume": "loud"}]})", "\"volume\" must be"},
    };
    for (const auto& c : cases) {
        // A new capture for each row, so a reason logged by an earlier row cannot satisfy this
        // one.
        LogCapture log;
        EXPECT_FALSE(AudioMixer::FromJson(c.json, "bad.json")) << c.json;
        EXPECT_TRUE(log.Contains(c.reason)) << c.json;
    }
}

TEST_F(Mixer, ShippedMixerRoutesMusicEffectsAndAmbienceUnderMaster) {
    LogCapture log;
    auto mixer = AudioMixer::Default();
    ASSERT_TRUE(mixer);
    EXPECT_EQ(mixer->path(), "Audio/Mixer");  // the file, not the built-in fallback
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    // Compares whole vectors, so the order of the names counts as well.
    EXPECT_EQ(mixer->exposedParameters(),
              (std::vector<std::string>{"MasterVolume", "MusicVolume", "SFXVolume", "AmbienceVolume"}));
    for (const char* name : {"Music", "SFX", "Ambience"}) {
        auto group = mixer->FindGroup(name);
        ASSERT_TRUE(group) << name;
        EXPECT_EQ(group->parent(), &mixer->master());
        EXPECT_EQ(group->streamed(), std::string(name) == "Music");
    }
    // One shared instance, so a parameter set in one place is heard everywhere.
    mixer->SetFloat("SFXVolume", -20);
    float v = 0;
    AudioMixer::Default()->GetFloat("SFXVolume", v);
    EXPECT_FLOAT_EQ(v, -20);
    // World::Reset forgets run-time settings.
    World::Reset();
    // Asks for the default mixer again after the reset instead of using the earlier pointer. v
    // still holds -20, so reading 0 proves that a new value was written.
    AudioMixer::Default()->GetFloat("SFXVolume", v);
    EXPECT_FLOAT_EQ(v, 0);
}

TEST_F(Mixer, SourceGainIsVolumeTimesItsGroupChain) {
    auto mixer = AudioMixer::BuiltIn();
    AudioSource* s = Source(Tone(0.1));
    s->volume = 0.5f;
    EXPECT_FLOAT_EQ(s->outputGain(), 0.5f);  // no group: straight out
    s->outputAudioMixerGroup = mixer->FindGroup("SFX");
    // Changed after the group was assigned, so the source has to work out its gain from the
    // mixer's current values: 0.5 x 0.5 x 0.1 = 0.025.
    mixer->SetFloat("SFXVolume", -6.0206f);
    mixer->SetFloat("MasterVolume", -20);
    EXPECT_NEAR(s->outputGain(), 0.5f * 0.5f * 0.1f, 1e-5f);
    s->volume = 3;  // volumes above 1 count as 1
    EXPECT_NEAR(s->outputGain(), 0.05f, 1e-5f);
    s->mute = true;
    EXPECT_EQ(s->outputGain(), 0.0f);
}

}  // namespace
