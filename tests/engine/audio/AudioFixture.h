/*
 * Shared base for audio tests that switches the engine to headless, opens a scene, and hands out
 * in-memory tones and sources that wait to be started.
 */
#pragma once
#include <cmath>
#include <memory>
#include <vector>

#include "tests/support/EngineFixture.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Backends.h"
#include "engine/core/Entity.h"
#include "engine/core/SceneManager.h"

// A scene to put sources in; clips made in memory so their lengths are exact.
class AudioTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Backends::headless = true;
        engine::World::Get().scenes().CreateScene("Audio");
    }
    // The headless flag is static and outlives the test, so it is set again after the base
    // teardown in case a test turned it off.
    void TearDown() override {
        EngineTest::TearDown();
        engine::Backends::headless = true;
    }
    // A 440 Hz tone of exactly seconds × rate frames.
    static std::shared_ptr<engine::AudioClip> Tone(double seconds, int rate = 8000) {
        // Rounds instead of truncating: in doubles 0.29 x 100 comes out just below 29, and a plain
        // cast would lose a frame.
        std::vector<float> samples(static_cast<size_t>(std::llround(seconds * rate)));
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = 0.5f * std::sin(6.2831853f * 440.0f * i / rate);
        return engine::AudioClip::Create("tone", rate, 1, samples);
    }
    // Each call makes its own entity. Automatic playback is off, so a test decides when the source
    // starts.
    static engine::AudioSource* Source(std::shared_ptr<engine::AudioClip> clip, bool loop = false) {
        auto* s = engine::Entity::Create("Player")->AddComponent<engine::AudioSource>();
        s->playOnAwake = false;
        s->clip = std::move(clip);
        s->loop = loop;
        return s;
    }
};
