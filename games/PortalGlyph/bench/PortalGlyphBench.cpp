// The busiest PortalGlyph level headless: the cost of a frame with zombies sent and shot (goal: at most 2 ms),
// and the entities created or destroyed once its pools are warm (goal: none).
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
#include "games/PortalGlyph/PortalGlyphGame.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60;

size_t Entities() {
    size_t n = 0;
    for (Scene* scene : World::Get().scenes().loadedScenes()) n += scene->entityCount();
    return n;
}

// PortalGlyph_8 with a zombie sent from the next ready portal every second: the soldier shoots them as they
// come, so zombies and effects cycle through their pools.
struct PortalLevel {
    PortalGlyphGame::Game* game = nullptr;
    int frame = 0;
    void Frame() {
        if (++frame % 60 == 0)
            for (size_t d = 0; d < game->portals.size(); ++d)
                if (game->portals[d]->IsReady()) {
                    game->ProcessGesture(std::to_string(d));
                    break;
                }
        World::Get().Step(kFrame);
    }
};

bool OpenPortalLevel(PortalLevel& level) {
    Log::SetStdoutEnabled(false);
    World::Reset();
    Screen::SetBackend(std::make_shared<NullScreen>(540, 1170));
    if (!World::Get().scenes().LoadSceneNow("PortalGlyph_8", LoadSceneMode::Single)) return false;
    level.game = FindObjectOfType<PortalGlyphGame::Game>();
    if (!level.game) return false;
    level.game->zombieSpeed = 0.2f;  // shot long before they arrive: the level never ends
    level.game->BeginGame(false);
    for (int i = 0; i < 600; ++i) level.Frame();  // warm: the pools reach their working size
    return true;
}

void BM_PortalGlyphBusiestFrame(benchmark::State& state) {
    PortalLevel level;
    if (!OpenPortalLevel(level)) {
        state.SkipWithError("PortalGlyph_8 did not load");
        return;
    }
    for (auto _ : state) level.Frame();
    state.counters["zombies_out"] = static_cast<double>(level.game->activeZombies.size());
}
BENCHMARK(BM_PortalGlyphBusiestFrame)->Unit(benchmark::kMicrosecond);

void PrintPortalChurn() {
    PortalLevel level;
    if (!OpenPortalLevel(level)) {
        std::printf("PortalGlyph_8: cannot open the level\n");
        return;
    }
    const size_t entities = Entities();
    const int64_t zombies = level.game->zombiePool->createdCount();
    const int64_t effects = level.game->fxPool->createdCount();
    for (int i = 0; i < 1200; ++i) level.Frame();
    std::printf(
        "PortalGlyph_8, 1200 frames of zombies sent and shot once the pools are warm: entities %zu -> %zu, "
        "zombies made %lld, effects made %lld, level %s (goal: no change, still playing)\n\n",
        entities, Entities(), static_cast<long long>(level.game->zombiePool->createdCount() - zombies),
        static_cast<long long>(level.game->fxPool->createdCount() - effects),
        level.game->HasEnd() ? "ended" : "still playing");
}

}  // namespace

int main(int argc, char** argv) {
    PrintPortalChurn();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
