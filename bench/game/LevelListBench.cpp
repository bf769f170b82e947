// GameApplication.UpdateLevelList on a few hundred level names: hashing, skipping played levels and spreading
// the kinds, as each arriving configuration does it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/GameApplication.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

void BM_UpdateLevelList(benchmark::State& state) {
    Log::SetStdoutEnabled(false);
    World::Reset();
    World::Get().scenes().CreateScene("Bench");
    GameApplication* app = GameApplication::Instance();
    const int count = static_cast<int>(state.range(0));
    // Seven kinds, in runs of one kind as a configuration lists them: the spreading has the most to do.
    const char* kinds[] = {"GlyphStrike", "PortalGlyph", "SpitChain",    "BulletDodge",
                           "LatchPuzzle", "PathDraw",    "OutbreakBoard"};
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back(std::string(kinds[i * 7 / count]) + "_" + std::to_string(i));
    // A tenth already played.
    for (int i = 0; i < count; i += 10) app->savedLevelHashes.insert(app->HashOf(names[i]));
    app->levelList = names;
    double seconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        app->UpdateLevelList();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(app->levelIndices.data());
    }
    state.counters["us_per_call"] = seconds * 1e6 / static_cast<double>(state.iterations());
    state.counters["us_per_level"] = seconds * 1e6 / static_cast<double>(state.iterations()) / count;
    state.counters["levels_in_order"] = static_cast<double>(app->levelIndices.size());
    World::Reset();
}

BENCHMARK(BM_UpdateLevelList)->Arg(100)->Arg(300)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
