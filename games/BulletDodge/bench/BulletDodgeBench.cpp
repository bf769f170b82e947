// The busiest BulletDodge level headless: the cost of a frame with every soldier shooting and their shots in
// flight (goal: at most 0.5 ms), and the entities created or destroyed per frame of that fire once the bullet
// pool is warm (goal: none).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Query.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "games/BulletDodge/BulletDodgeGame.h"

using namespace engine;
using BulletDodgeGame::Game;
using BulletDodgeGame::Zombie;

namespace {

constexpr float kFrame = 1.0f / 60;
constexpr const char* kLevel = "BulletDodge_8";

size_t Entities() {
    size_t n = 0;
    for (Scene* scene : World::Get().scenes().loadedScenes()) n += scene->entityCount();
    return n;
}

// The level in play with the zombie standing where the walk is half done and nothing hitting it, so the fire
// goes on for good; a few seconds of it fill the pool.
Game* OpenUnderFire() {
    Log::SetStdoutEnabled(false);
    World::Reset();
    Screen::SetBackend(std::make_shared<NullScreen>(540, 1170));
    if (!World::Get().scenes().LoadSceneNow(kLevel, LoadSceneMode::Single)) return nullptr;
    Game* game = FindObjectOfType<Game>();
    if (!game) return nullptr;
    game->BeginGame(false);
    Zombie* zombie = game->zombie.Get();
    for (int i = 0; i < 400 && zombie->state != Zombie::STATE::CHASING; ++i) World::Get().Step(kFrame);
    zombie->hitRange = -10;
    zombie->speed = 0;
    zombie->display->transform().localPosition.z = zombie->distance * 0.5f;
    for (int i = 0; i < 60 * 6; ++i) World::Get().Step(kFrame);
    return zombie->state == Zombie::STATE::CHASING ? game : nullptr;
}

size_t Flying(const Game& game) {
    size_t n = 0;
    for (auto* item : game.gameItems)
        if (auto* b = dynamic_cast<BulletDodgeGame::Bullet*>(item); b && !b->isFinish) ++n;
    return n;
}

void BM_BulletDodgeBusiestFrame(benchmark::State& state) {
    Game* game = OpenUnderFire();
    if (!game) {
        state.SkipWithError("BulletDodge_8 did not load or did not come to play");
        return;
    }
    size_t most = 0;
    for (auto _ : state) {
        World::Get().Step(kFrame);
        most = std::max(most, Flying(*game));
    }
    state.counters["soldiers"] = static_cast<double>(game->soliders.size());
    state.counters["most_shots_in_flight"] = static_cast<double>(most);
}
BENCHMARK(BM_BulletDodgeBusiestFrame)->Unit(benchmark::kMicrosecond);

void PrintChurn() {
    Game* game = OpenUnderFire();
    if (!game || !game->bulletPool) {
        std::printf("%s: cannot bring the level to play\n", kLevel);
        return;
    }
    const size_t entities = Entities();
    const int64_t made = game->bulletPool->createdCount();
    const int frames = 60 * 20;
    for (int i = 0; i < frames; ++i) World::Get().Step(kFrame);
    std::printf(
        "%s, %d frames of fire once the pool is warm: entities %zu -> %zu, bullets made %lld "
        "(goal: no change)\n\n",
        kLevel, frames, entities, Entities(),
        static_cast<long long>(game->bulletPool->createdCount() - made));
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
