// The mini-game framework's per-frame walk over 10,000 items: heap allocations in a steady frame (goal: none)
// and its cost against a bare loop of virtual calls over the same items (goal: at most 1.5 times).
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench/game/AllocationCounter.h"
#include "core/Game.h"
#include "core/GameItem.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"

using namespace engine;

namespace BenchGame {

class GameItem;
class Game : public ::BaseGame::Game<Game, GameItem> {};
class GameItem : public ::BaseGame::GameItem<Game, GameItem> {
public:
    int64_t updates = 0;
    void UpdateGame(float) override { ++updates; }
    void FixedUpdateGame(float) override { ++updates; }
    void LateUpdateGame(float) override { ++updates; }
};

}  // namespace BenchGame

namespace {

using Clock = std::chrono::steady_clock;

struct Level {
    BenchGame::Game* game = nullptr;
    std::vector<BenchGame::GameItem*> items;

    explicit Level(int count) {
        Log::SetStdoutEnabled(false);
        World::Reset();
        World::Get().scenes().CreateScene("Bench");
        game = Entity::Create("Game")->AddComponent<BenchGame::Game>();
        for (int i = 0; i < count; ++i)
            items.push_back(Entity::Create("Item")->AddComponent<BenchGame::GameItem>());
        World::Get().Step(1.0f / 60);  // starts every component
        game->BeginGame();
        for (int i = 0; i < 3; ++i) game->UpdateGame(1.0f / 60);  // past any first-frame growth
    }
    ~Level() { World::Reset(); }
};

double Seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The walk and the bare loop in turns over the same items, so both see the same caches.
void BM_WalkAgainstBareVirtualLoop(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Level level(count);
    std::vector<BenchGame::GameItem*> bare = level.items;
    double walk = 0, loop = 0;
    size_t allocations = 0;
    for (auto _ : state) {
        size_t before = bench::Allocations();
        auto start = Clock::now();
        level.game->UpdateGame(1.0f / 60);
        walk += Seconds(start);
        allocations += bench::Allocations() - before;

        start = Clock::now();
        for (BenchGame::GameItem* item : bare) item->UpdateGame(1.0f / 60);
        benchmark::ClobberMemory();
        loop += Seconds(start);
    }
    double frames = static_cast<double>(state.iterations());
    state.counters["walk_ns_per_item"] = walk * 1e9 / (frames * count);
    state.counters["bare_ns_per_item"] = loop * 1e9 / (frames * count);
    state.counters["ratio_walk_to_bare"] = walk / loop;                              // goal <= 1.5
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;  // goal 0
    benchmark::DoNotOptimize(level.items.front()->updates);
}

// The same items driven by the real frame loop (fixed step, update, after-update), for the whole frame's
// cost.
void BM_FullFrame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Level level(count);
    size_t allocations = 0;
    double seconds = 0;
    for (auto _ : state) {
        size_t before = bench::Allocations();
        auto start = Clock::now();
        World::Get().Step(0.02f);
        seconds += Seconds(start);
        allocations += bench::Allocations() - before;
    }
    double frames = static_cast<double>(state.iterations());
    state.counters["frame_ns_per_item"] = seconds * 1e9 / (frames * count);
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
}

BENCHMARK(BM_WalkAgainstBareVirtualLoop)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullFrame)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
