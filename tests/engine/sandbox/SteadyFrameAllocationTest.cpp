// Steady frames of the sandbox scene (characters cycling their animations, particles, a physics drop, texts,
// a button) must not touch the heap: once every buffer has grown to what the scene needs, a frame reuses it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Backends.h"
#include "engine/core/Entity.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/AllocationCounter.h"

namespace {

// The characters' trigger cycles, the confetti bursts and the settling crates all repeat within ten seconds;
// after that every buffer has seen its largest frame.
constexpr int kWarmUpFrames = 660;
constexpr int kCountedFrames = 100;

class SteadyFrame : public EngineTest {
protected:
    // With sound: a looping ambience and a one-shot every second, as a level plays them.
    size_t AllocationsOfSteadyFrames(bool withSound = false) {
        if (!engine::World::Get().scenes().LoadSceneNow("Sandbox")) {
            ADD_FAILURE() << "the Sandbox scene does not load";
            return 0;
        }
        engine::AudioSource* ambience = nullptr;
        std::shared_ptr<engine::AudioClip> blip;
        if (withSound) {
            ambience = engine::Entity::Create("Ambience")->AddComponent<engine::AudioSource>();
            ambience->clip = engine::AudioClip::Load("Audio/SFX/UiAccept");
            ambience->loop = true;
            ambience->Play();
            blip = engine::AudioClip::Load("Audio/SFX/UiAccept");
        }
        auto frames = [&](int n) {
            for (int i = 0; i < n; ++i) {
                if (ambience && i % 60 == 0) ambience->PlayOneShot(blip);
                Frames(1);
            }
        };
        frames(kWarmUpFrames);
        if (ambience) {
            EXPECT_TRUE(ambience->isPlaying());
        }
        testsupport::AllocationCounter counter;
        frames(kCountedFrames);
        return counter.count();
    }
};

class SteadyDrawnFrame : public SteadyFrame {
protected:
    void SetUp() override {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
        engine::Backends::headless = false;
        engine::Backends::hidden = true;
        SteadyFrame::SetUp();
    }
    void TearDown() override {
        SteadyFrame::TearDown();
        engine::Backends::headless = true;
        engine::Backends::hidden = false;
    }
};

}  // namespace

TEST_F(SteadyFrame, HeadlessSandboxFramesAllocateNothing) {
    EXPECT_EQ(AllocationsOfSteadyFrames(), 0u) << "allocations in " << kCountedFrames << " steady frames";
}

TEST_F(SteadyFrame, HeadlessSandboxFramesWithSoundAllocateNothing) {
    EXPECT_EQ(AllocationsOfSteadyFrames(true), 0u) << "allocations in " << kCountedFrames << " steady frames";
}

TEST_F(SteadyDrawnFrame, DrawnSandboxFramesAllocateNothing) {
    size_t n = AllocationsOfSteadyFrames();
    ASSERT_TRUE(engine::RenderSystem::Get().backend().drawing()) << "no GL context: nothing was drawn";
    EXPECT_EQ(n, 0u) << "allocations in " << kCountedFrames << " steady drawn frames";
}
