// The busiest GlyphStrike level headless: the cost of a frame with every soldier on the field (goal: at most
// 2 ms), and the entities created or destroyed while the zombie throws at them once its pools are warm (goal:
// none).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Query.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "games/GlyphStrike/GlyphStrikeGame.h"

using namespace engine;
using GlyphStrikeGame::Game;
using GlyphStrikeGame::Solider;

namespace {

constexpr float kFrame = 1.0f / 60;

size_t Entities() {
    size_t n = 0;
    for (Scene* scene : World::Get().scenes().loadedScenes()) n += scene->entityCount();
    return n;
}

// GlyphStrike_8 playing with all twelve soldiers out; they stand still, so the level never ends.
Game* OpenBusiestLevel() {
    Log::SetStdoutEnabled(false);
    World::Reset();
    Screen::SetBackend(std::make_shared<NullScreen>(540, 1170));
    if (!World::Get().scenes().LoadSceneNow("GlyphStrike_8", LoadSceneMode::Single)) return nullptr;
    Game* game = FindObjectOfType<Game>();
    if (!game) return nullptr;
    for (int i = 0; !game->isGestureDataLoaded && i < 60; ++i) World::Get().Step(kFrame);
    game->speed = 0.0f;
    game->BeginGame(false);
    game->OnHUDLoaded(nullptr);
    for (int i = 0; i < 60 * 14; ++i) World::Get().Step(kFrame);
    return game;
}

void BM_GlyphStrikeBusiestFrame(benchmark::State& state) {
    Game* game = OpenBusiestLevel();
    if (!game || game->obstacleCount != static_cast<int>(game->items.size())) {
        state.SkipWithError("GlyphStrike_8 did not load or did not spawn every soldier");
        return;
    }
    for (auto _ : state) World::Get().Step(kFrame);
    state.counters["soldiers"] = static_cast<double>(game->activeItems.size());
}
BENCHMARK(BM_GlyphStrikeBusiestFrame)->Unit(benchmark::kMicrosecond);

// Throws at a soldier every 40 frames until all are down; counts entities and pool growth once warm.
void PrintChurn() {
    Game* game = OpenBusiestLevel();
    if (!game) {
        std::printf("GlyphStrike_8: cannot open the level\n");
        return;
    }
    auto throwAtNext = [game] {
        for (Solider* s : game->activeItems)
            if (s->IsReady()) return game->ProcessGesture(std::to_string(static_cast<int>(s->Gesture())));
        return false;
    };
    // Two throws warm the pools: a hit effect outlives the 40 frames, so two are out at once.
    for (int warm = 0; warm < 2; ++warm) {
        throwAtNext();
        for (int i = 0; i < 40; ++i) World::Get().Step(kFrame);
    }
    const size_t entities = Entities();
    const int64_t weapons = game->weaponPool->createdCount();
    const int64_t effects = game->fxPool->createdCount();
    int frames = 0;
    while (!game->activeItems.empty()) {
        throwAtNext();
        for (int i = 0; i < 40; ++i, ++frames) World::Get().Step(kFrame);
    }
    std::printf(
        "GlyphStrike_8, %d frames of throws once the pools are warm: entities %zu -> %zu, weapons made %lld, "
        "effects made %lld (goal: no change)\n\n",
        frames, entities, Entities(), static_cast<long long>(game->weaponPool->createdCount() - weapons),
        static_cast<long long>(game->fxPool->createdCount() - effects));
}

}  // namespace

int main(int argc, char** argv) {
    PrintChurn();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
