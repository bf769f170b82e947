// The SDL_mixer device, on SDL's dummy driver (the test environment sets SDL_AUDIODRIVER=dummy).
#include <gtest/gtest.h>

#include <SDL2/SDL_mixer.h>

#include <cstdlib>
#include <string>

#include "AudioFixture.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Log.h"

using namespace engine;

namespace {

// Runs the audio fixture with headless mode off, so that sources reach SDL_mixer. The device is
// opened after SetUp, on use: the last test changes the driver in its body and still gets the
// fallback.
class RealDevice : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        const char* driver = std::getenv("SDL_AUDIODRIVER");
        // Copied into a string because the setenv below may invalidate the pointer from getenv.
        savedDriver = driver ? driver : "";
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        Backends::headless = false;
    }
    void TearDown() override {
        // Goes first, so that the driver variable changes back only after the device is closed.
        AudioTest::TearDown();  // closes the device
        if (savedDriver.empty())
            unsetenv("SDL_AUDIODRIVER");
        else
            setenv("SDL_AUDIODRIVER", savedDriver.c_str(), 1);
    }
    std::string savedDriver;
};

TEST_F(RealDevice, SourcesSoundOnMixingChannelsAndMusicOnTheStream) {
    ASSERT_EQ(Audio::backendName(), "SDL_mixer");
    auto mixer = AudioMixer::BuiltIn();
    AudioSource* effect = Source(AudioClip::Load("Audio/SFX/Gunshot1.wav"), true);
    AudioSource* music = Source(AudioClip::Load("Audio/Music/Bgm.ogg"), true);
    music->outputAudioMixerGroup = mixer->FindGroup("Music");
    effect->outputAudioMixerGroup = mixer->FindGroup("SFX");
    effect->Play();
    music->Play();
    // Mix_Playing(-1) counts busy mixing channels. The music stream is not one of them, so only
    // the effect shows up here.
    EXPECT_EQ(Mix_Playing(-1), 1);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME);
    // -6.0206 dB is a factor of 10^(-0.30103), about 0.5, hence half of MIX_MAX_VOLUME. Passing -1
    // to Mix_VolumeMusic reads the volume without changing it.
    mixer->SetFloat("MusicVolume", -6.0206f);
    Frames(1);  // gains reach the device after the frame's updates
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 2);
    music->Pause();
    EXPECT_EQ(Mix_PausedMusic(), 1);
    music->UnPause();
    EXPECT_EQ(Mix_PausedMusic(), 0);
    // A second music source finds the stream taken and plays on a channel.
    AudioSource* second = Source(music->clip);
    second->outputAudioMixerGroup = music->outputAudioMixerGroup;
    second->Play();
    // The effect and the second music source; the first one still holds the stream.
    EXPECT_EQ(Mix_Playing(-1), 2);
    effect->Stop();
    music->Stop();
    second->Stop();
    EXPECT_EQ(Mix_Playing(-1), 0);
    EXPECT_EQ(Mix_PlayingMusic(), 0);
}

TEST_F(RealDevice, ChannelsGrowWhenManySoundsOverlap) {
    auto clip = Tone(2.0);
    std::vector<AudioSource*> sources;
    for (int i = 0; i < 40; ++i) {
        sources.push_back(Source(clip));
        sources.back()->Play();
    }
    EXPECT_EQ(Audio::deviceVoices(), 40);
    // SDL_mixer starts with 8 channels, so 40 voices need more to be allocated. An argument of -1
    // only asks for the number.
    EXPECT_GE(Mix_AllocateChannels(-1), 40);
    for (auto* s : sources) EXPECT_TRUE(s->isPlaying());
}

TEST_F(RealDevice, TimingFollowsTheFrameClockLikeTheNullDevice) {
    AudioSource* s = Source(Tone(0.1));
    s->Play();
    Frames(4, 0.02f);
    EXPECT_TRUE(s->isPlaying());
    Frames(1, 0.02f);
    EXPECT_FALSE(s->isPlaying());  // however far the device itself has got
}

TEST_F(RealDevice, NoDeviceFallsBackToSilenceWithAWarning) {
    // Has to come before the first Play; TearDown restores the saved value.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    LogCapture log;
    AudioSource* s = Source(Tone(0.1));
    s->Play();
    EXPECT_EQ(Audio::backendName(), "null");
    EXPECT_TRUE(log.Contains("no sound device"));
    EXPECT_TRUE(s->isPlaying());  // still timed, so the game behaves the same
    Frames(5, 0.02f);
    EXPECT_FALSE(s->isPlaying());
}

}  // namespace
