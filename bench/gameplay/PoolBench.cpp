// Pooled effects in a steady frame: 32 one-shot effects taken from a pool each second and handed back by their
// life check when they finish. Counters: entities created and destroyed per frame once warm (goal: 0), heap
// allocations per frame, and the cost of a frame; against creating and destroying the same effects instead.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/game/AllocationCounter.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/particles/ParticleSystem.h"
#include "gameplay/ObjectPool.h"
#include "gameplay/ParticleSystemLifeCheck.h"

using namespace engine;

namespace {

constexpr float kDt = 1.0f / 60;
constexpr int kPerFrame = 1;  // about 60 effects alive at a time, each lasting about a second

Entity* MakeEffect() {
    Entity* e = Entity::Create("Splash");
    e->SetActive(false);
    auto* ps = e->AddComponent<ParticleSystem>();
    ps->looping = false;
    ps->playOnAwake = false;
    ps->duration = 0.3f;
    ps->startLifetime = MinMaxFloat{0.6f};
    ps->rateOverTime = 40;
    e->AddComponent<ParticleSystemLifeCheck>();
    return e;
}

struct Scene {
    Entity* prefab = nullptr;
    Scene() {
        Log::SetStdoutEnabled(false);
        World::Reset();
        World::Get().scenes().CreateScene("Bench");
        prefab = MakeEffect();
    }
    ~Scene() { World::Reset(); }
};

void BM_PooledEffects(benchmark::State& state) {
    Scene scene;
    ObjectPool pool(scene.prefab, 4);
    auto spawn = [&pool] {
        auto* fx = pool.Get<ParticleSystemLifeCheck>();
        fx->ItemStoppedCallback = [&pool](Entity* e) { pool.Deactive(e); };
        fx->entity().SetActive(true);
        fx->Play();
    };
    for (int i = 0; i < 180; ++i) {  // warm: the pool grows to what a second of play holds
        for (int k = 0; k < kPerFrame; ++k) spawn();
        World::Get().Step(kDt);
    }
    const int64_t createdBefore = pool.createdCount();
    const size_t liveBefore = Object::LiveCount();
    size_t allocations = 0;
    for (auto _ : state) {
        size_t before = bench::Allocations();
        for (int k = 0; k < kPerFrame; ++k) spawn();
        World::Get().Step(kDt);
        allocations += bench::Allocations() - before;
    }
    double frames = static_cast<double>(state.iterations());
    state.counters["entities_created_per_frame"] = (pool.createdCount() - createdBefore) / frames;  // goal 0
    state.counters["live_objects_change"] =
        static_cast<double>(Object::LiveCount()) - static_cast<double>(liveBefore);
    state.counters["allocations_per_frame"] = allocations / frames;
    state.counters["pool_size"] = static_cast<double>(pool.createdCount());
}
BENCHMARK(BM_PooledEffects)->Unit(benchmark::kMicrosecond);

void BM_CreatedAndDestroyedEffects(benchmark::State& state) {
    Scene scene;
    auto spawn = [&scene] {
        Entity* e = Entity::Instantiate(*scene.prefab);
        auto* fx = e->GetComponent<ParticleSystemLifeCheck>();
        fx->ItemStoppedCallback = [](Entity* done) { Entity::Destroy(done); };
        e->SetActive(true);
        fx->Play();
    };
    for (int i = 0; i < 180; ++i) {
        for (int k = 0; k < kPerFrame; ++k) spawn();
        World::Get().Step(kDt);
    }
    size_t allocations = 0;
    for (auto _ : state) {
        size_t before = bench::Allocations();
        for (int k = 0; k < kPerFrame; ++k) spawn();
        World::Get().Step(kDt);
        allocations += bench::Allocations() - before;
    }
    double frames = static_cast<double>(state.iterations());
    state.counters["entities_created_per_frame"] = kPerFrame;
    state.counters["allocations_per_frame"] = allocations / frames;
}
BENCHMARK(BM_CreatedAndDestroyedEffects)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
