// Headless update cost of the animation and particle part of a busy frame: 200 animated characters (the seven
// shipped models, each stepping through its moves) and 20 particle emitters, against the 2 ms frame budget.
#include <chrono>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorTriggerCycle.h"
#include "engine/animation/SkinnedMeshRenderer.h"
#include "engine/core/Backends.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Prefabs.h"
#include "engine/core/Query.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Mesh.h"
#include "tests/support/TimeTestHook.h"

namespace {

using namespace engine;

constexpr double kBudgetMs = 2.0;
constexpr float kDt = 1.0f / 60;

struct Crowd {
    int characters = 0;
    int emitters = 0;
};

// The moves every model answers; each character starts at another step so the crowd is always mid-transition.
const char* const kModels[] = {"Zombie", "HumanA", "HumanB", "HumanC", "HumanD", "Soldier", "Gunner"};
const std::vector<std::string> kSteps = {"walk",     "run",       "idle", "win",
                                         "die;~1.5", "play:Idle", "walk", "idle"};

Crowd Build(int characters, int emitters) {
    World::Reset();
    Backends::headless = true;
    Log::SetStdoutEnabled(false);
    World::Get().scenes().CreateScene("Bench");
    Crowd crowd;
    for (int i = 0; i < characters; ++i) {
        Entity* original = Prefabs::Load(std::string("Prefabs/Characters/") + kModels[i % 7]);
        if (!original) return crowd;
        Entity* e =
            Entity::Instantiate(*original, {float(i % 20) - 10, 0, float(i / 20)}, Quaternion(1, 0, 0, 0));
        auto* cycle = e->AddComponent<AnimatorTriggerCycle>();
        cycle->steps = kSteps;
        cycle->interval = 0.9f + 0.05f * float(i % 7);
        cycle->startDelay = 0.1f * float(i % 13);
        ++crowd.characters;
    }
    for (int i = 0; i < emitters; ++i) {
        // Half looping smoke, half hit bursts fired again and again.
        bool smoke = i % 2 == 0;
        Entity* original = Prefabs::Load(smoke ? "Prefabs/Effects/Smoke" : "Prefabs/Effects/ZombieHit");
        if (!original) return crowd;
        Entity* e = Entity::Instantiate(*original, {float(i) - 10, 0, -2}, Quaternion(1, 0, 0, 0));
        if (!smoke) {
            auto* cycle = e->AddComponent<AnimatorTriggerCycle>();
            cycle->steps = {"send:Play"};
            cycle->interval = 0.8f;
        }
        ++crowd.emitters;
    }
    // Past the start: every emitter at its steady state.
    for (int i = 0; i < 180; ++i) World::Get().Step(kDt);
    return crowd;
}

int LiveParticles() {
    int n = 0;
    for (ParticleSystem* p : FindObjectsOfType<ParticleSystem>()) n += p->particleCount();
    return n;
}

void Run(benchmark::State& state, int characters, int emitters) {
    Crowd crowd = Build(characters, emitters);
    if (crowd.characters != characters || crowd.emitters != emitters) {
        state.SkipWithError("the character or effect prefabs did not load");
        return;
    }
    double total = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        World::Get().Step(kDt);
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        ++frames;
    }
    const double ms = total / static_cast<double>(frames);
    state.counters["frame_ms"] = ms;
    state.counters["of_2ms_budget"] = ms / kBudgetMs;
    state.counters["characters"] = crowd.characters;
    state.counters["emitters"] = crowd.emitters;
    state.counters["particles"] = LiveParticles();
    World::Reset();
}

void BM_CrowdFrame(benchmark::State& state) {
    Run(state, 200, 20);
}
void BM_CharactersOnly(benchmark::State& state) {
    Run(state, 200, 0);
}
void BM_EmittersOnly(benchmark::State& state) {
    Run(state, 0, 20);
}

// What drawing adds on top: rebuilding the 200 posed bodies as meshes (done per drawn frame, never headless).
void BM_BakeCrowdBodies(benchmark::State& state) {
    Crowd crowd = Build(200, 0);
    auto bodies = FindObjectsOfType<SkinnedMeshRenderer>();
    if (bodies.size() != 200) {
        state.SkipWithError("the character prefabs did not load");
        return;
    }
    size_t vertices = 0;
    for (auto _ : state) {
        TimeTestHook::NextFrame();  // a new frame: every body bakes again
        vertices = 0;
        for (SkinnedMeshRenderer* b : bodies) vertices += b->BakeMesh().vertexCount();
    }
    state.counters["vertices"] = static_cast<double>(vertices);
    state.counters["characters"] = crowd.characters;
    World::Reset();
}

BENCHMARK(BM_CrowdFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_CharactersOnly)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_EmittersOnly)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_BakeCrowdBodies)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
