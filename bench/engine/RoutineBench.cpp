// 10,000 routines that each wait one frame: the cost of resuming them all in one frame, per routine.
#include <benchmark/benchmark.h>

#include <chrono>

#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "tests/support/TimeTestHook.h"

using namespace engine;

namespace {

struct Host : Component {};

Routine Forever(int64_t* counter) {
    for (;;) {
        ++*counter;
        co_await NextFrame();
    }
}

void BM_ResumeRoutinesWaitingOneFrame(benchmark::State& state) {
    Log::SetStdoutEnabled(false);
    World::Reset();
    World::Get().scenes().CreateScene("Bench");
    const int count = static_cast<int>(state.range(0));
    std::vector<Host*> hosts;
    for (int i = 0; i < 100; ++i) hosts.push_back(Entity::Create("Host")->AddComponent<Host>());
    int64_t resumed = 0;
    for (int i = 0; i < count; ++i) hosts[i % hosts.size()]->StartRoutine(Forever(&resumed));
    double seconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        TimeTestHook::NextFrame();  // what a frame does before resuming routines
        Routines::Get().ResumeFrame();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    double nsPerRoutine =
        seconds * 1e9 / (static_cast<double>(count) * static_cast<double>(state.iterations()));
    state.counters["ns_per_routine"] = nsPerRoutine;
    // The goal is under 1 us per routine: this ratio must stay below 1.
    state.counters["ratio_to_1us"] = nsPerRoutine / 1000.0;
    benchmark::DoNotOptimize(resumed);
    World::Reset();
}

BENCHMARK(BM_ResumeRoutinesWaitingOneFrame)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
