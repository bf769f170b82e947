/*
 * Loads the sound demo scene headless and drives it through its buttons, checking the effect on
 * the sound system. Each press builds on the state left by earlier ones, so the order of the steps
 * matters.
 */
#include <gtest/gtest.h>

#include <string>

#include "audio/SoundSystem.h"
#include "engine/core/Backends.h"
#include "engine/core/Log.h"
#include "engine/core/Query.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Button.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

class DemoSoundScene : public EngineTest {
protected:
    void SetUp() override {
        // The fixture's own setup runs first, then headless mode is switched on before the test
        // body loads the scene.
        EngineTest::SetUp();
        Backends::headless = true;
    }
    bool Press(const std::string& name) {
        for (Button* b : FindObjectsOfType<Button>())
            if (b->entity().name() == name) return b->Press();
        // ADD_FAILURE does not stop the test; the false result does, through the caller's
        // ASSERT_TRUE.
        ADD_FAILURE() << "no button " << name;
        return false;
    }
};

TEST_F(DemoSoundScene, ItsButtonsReachTheSoundSystemAndItsTriggers) {
    // Must exist before the scene loads, so that errors and warnings from loading are counted.
    LogCapture log;
    ASSERT_NE(World::Get().scenes().LoadSceneNow("DemoSound", LoadSceneMode::Single), nullptr);
    Frames(1);
    EXPECT_EQ(log.Count(LogLevel::Error) + log.Count(LogLevel::Warning), 0u)
        << (log.Lines().empty() ? "" : log.Lines()[0].text);
    SoundSystem* sound = SoundSystem::Instance();
    ASSERT_TRUE(sound);

    ASSERT_TRUE(Press("PlayMusic"));
    ASSERT_TRUE(sound->MusicPlayer);
    EXPECT_TRUE(sound->MusicPlayer->isPlaying());
    EXPECT_EQ(sound->MusicPlayer->clip, sound->clips[static_cast<int>(SoundIDs::BGM)]);

    float dB = 0;
    // One button silences two mixer groups: music and ambience both drop to -80 dB.
    ASSERT_TRUE(Press("MusicOff"));
    ASSERT_TRUE(sound->Mixer->GetFloat("MusicVolume", dB));
    EXPECT_FLOAT_EQ(dB, -80);
    ASSERT_TRUE(sound->Mixer->GetFloat("AmbienceVolume", dB));
    EXPECT_FLOAT_EQ(dB, -80);
    EXPECT_FALSE(sound->IsMusicEnable());
    ASSERT_TRUE(Press("MusicOn"));
    EXPECT_TRUE(sound->IsMusicEnable() && sound->IsAmbEnable());

    ASSERT_TRUE(Press("Gunshot"));
    // The first effect leaves exactly one source in the pool, which makes index 0 the gunshot.
    ASSERT_EQ(sound->sfxPool.size(), 1u);
    EXPECT_TRUE(sound->sfxPool[0]->isPlaying());
    EXPECT_EQ(sound->sfxPool[0]->clip, sound->clips[static_cast<int>(SoundIDs::SFX_GUNSHOT_1)]);
    ASSERT_TRUE(Press("EffectsOff"));
    EXPECT_FALSE(sound->IsSFXEnable());
}

}  // namespace
