// The core frame loop over 10,000 components, of which 1,000 move (Update) and 9,000 are like renderers and
// colliders (no per-frame callbacks), with 100 routines waiting a frame each: the cost of a steady frame and
// its heap allocations (goal: none), and the same with one entity destroyed per frame through the queue.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench/game/AllocationCounter.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

// Builds a populated world, then times single world steps by hand and counts the heap allocations
// made during each. Both benchmarks construct the same crowd, the second with extra entities to
// destroy, and pass their sums to one function that turns them into per-frame counters. The world
// is global, so the crowd resets it before filling it and again when it is destroyed.
struct Drawn : Component {};
struct Moves : Component {
    int64_t updates = 0;
    void Update() override { ++updates; }
};

// The counter must outlive the routine, which writes through the pointer on each resume.
Routine EveryFrame(int64_t* counter) {
    for (;;) {
        ++*counter;
        co_await NextFrame();
    }
}

struct Crowd {
    std::vector<Entity*> spare;
    int64_t resumed = 0;
    explicit Crowd(int spares) {
        Log::SetStdoutEnabled(false);
        World::Reset();
        World::Get().scenes().CreateScene("Bench");
        for (int i = 0; i < 1000; ++i) {
            Entity* e = Entity::Create("Mover");
            e->AddComponent<Moves>();
            // Nine of these beside one Moves on 1000 entities make the 10,000 components; every
            // tenth entity also starts a routine, giving 100.
            for (int k = 0; k < 9; ++k) e->AddComponent<Drawn>();
            if (i % 10 == 0) e->GetComponent<Moves>()->StartRoutine(EveryFrame(&resumed));
        }
        for (int i = 0; i < spares; ++i) {
            spare.push_back(Entity::Create("Spare"));
            spare.back()->AddComponent<Drawn>();
        }
        for (int i = 0; i < 3; ++i) World::Get().Step(1.0f / 60);  // past every first-frame growth
    }
    // Runs before the members are destroyed, so the routines' counter still exists while the world
    // is reset.
    ~Crowd() { World::Reset(); }
};

// Takes sums over all iterations: 0.5 s over 1000 frames gives 500 us per frame.
void Report(benchmark::State& state, double seconds, size_t allocations) {
    double frames = static_cast<double>(state.iterations());
    state.counters["us_per_frame"] = seconds * 1e6 / frames;
    state.counters["allocations_per_frame"] = static_cast<double>(allocations) / frames;  // goal 0
}

void BM_SteadyFrame(benchmark::State& state) {
    Crowd crowd(0);
    double seconds = 0;
    size_t allocations = 0;
    for (auto _ : state) {
        // The allocation counter is read outside the timed span, so reading it adds nothing to the
        // frame time.
        size_t before = bench::Allocations();
        auto start = std::chrono::steady_clock::now();
        World::Get().Step(1.0f / 60);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        allocations += bench::Allocations() - before;
    }
    Report(state, seconds, allocations);
}

void BM_FrameDestroyingOneEntity(benchmark::State& state) {
    Crowd crowd(20000);
    double seconds = 0;
    size_t allocations = 0;
    size_t next = 0;
    for (auto _ : state) {
        // Keeps the index inside the list, as each iteration uses up one spare entity.
        if (next == crowd.spare.size()) break;
        size_t before = bench::Allocations();
        auto start = std::chrono::steady_clock::now();
        Entity::Destroy(crowd.spare[next++]);
        World::Get().Step(1.0f / 60);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        allocations += bench::Allocations() - before;
    }
    Report(state, seconds, allocations);
}

BENCHMARK(BM_SteadyFrame)->Unit(benchmark::kMicrosecond);
// The count is fixed because iterations consume entities: 5000 of the 20,000 spares are used.
BENCHMARK(BM_FrameDestroyingOneEntity)->Iterations(5000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
