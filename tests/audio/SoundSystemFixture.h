#pragma once
#include <filesystem>
#include <string>

#include "audio/SoundSystem.h"
#include "engine/core/Backends.h"
#include "engine/core/Entity.h"
#include "engine/core/Prefabs.h"
#include "engine/core/Preferences.h"
#include "engine/core/SceneManager.h"
#include "tests/support/EngineFixture.h"

// The game's own sound system (assets/Audio/Prefabs/SoundSystem.json) on the silent device, started.
class SoundSystemTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Backends::headless = true;
        sound = Make();
    }
    void TearDown() override {
        SoundSystem::SetOtherAudioSourcesQuery(nullptr);
        EngineTest::TearDown();
    }

    SoundSystem* Make() {
        auto& scenes = engine::World::Get().scenes();
        if (!scenes.GetActiveScene()) scenes.SetActiveScene(scenes.CreateScene("Boot"));
        engine::Entity* templ = engine::Prefabs::Load("Audio/Prefabs/SoundSystem");
        if (!templ) return nullptr;
        engine::Ref<SoundSystem> made = engine::Entity::Instantiate(*templ)->GetComponent<SoundSystem>();
        Frames(1);  // Start: the saved setting is applied (a duplicate is gone by now)
        return made.Get();
    }
    // A new run on the same preferences file.
    SoundSystem* Restart() {
        engine::World::Reset();
        engine::Preferences::Reload();
        return Make();
    }
    float Db(std::string_view parameter) const {
        float dB = 1234;
        EXPECT_TRUE(sound->Mixer->GetFloat(parameter, dB)) << parameter;
        return dB;
    }
    static std::string Saved() { return engine::Preferences::GetString("AUDIO_SETTING", "<none>"); }

    SoundSystem* sound = nullptr;
};
