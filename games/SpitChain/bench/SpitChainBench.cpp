// Prints, for the busiest SpitChain level (headless, 1/60 s frames):
//   the update cost of a steady playing frame (the player aiming, slimes in flight; goal <= 2 ms),
//   entities created and destroyed per steady frame once the pools are warm (goal 0),
//   and the level solver's speed on one core in simulated game seconds per wall second (goal >= 1000x), for
//   fresh tries (each through the whole level flow) and for tries from a snapshot (what the solver does).
// Usage: spitchain_bench [LEVEL] [--frames N] [--tries N]
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Backends.h"
#include "engine/core/FileSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "engine/core/Query.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "games/SpitChain/SpitChainGame.h"
#include "tools/level-solver/Evaluator.h"
#include "tools/level-solver/Solver.h"

namespace {

using namespace engine;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

std::set<uint64_t> EntityIds() {
    std::set<uint64_t> ids;
    for (Scene* s : World::Get().scenes().loadedScenes())
        for (auto& e : s->entities())
            if (!e->isDestroyed()) {
                ObjectId id = e->GetInstanceId();
                uint64_t key;
                static_assert(sizeof(id) <= sizeof(key));
                key = 0;
                std::memcpy(&key, &id, sizeof(id));
                ids.insert(key);
            }
    return ids;
}

// The level alone (its scene loaded and begun), or through the whole level flow: the view stack, the game
// view over it and the HUD.
void FrameCost(const std::string& level, int frames, bool inFlow) {
    SpitChainGame::Game* game = nullptr;
    std::string dir = (fs::temp_directory_path() / ("zp-bench-flow-" + std::to_string(getpid()))).string();
    if (inFlow) {
        LevelSolver::Runner runner(level, dir, 1);
        auto model = LevelSolver::MakeModel("SpitChainGame.Game");
        LevelSolver::LevelInfo info = runner.Probe(model.get());
        runner.Snapshot(*model, info.firstAction + 0.5);
        game = FindObjectOfType<SpitChainGame::Game>();
    } else {
        World::Reset();
        if (!World::Get().scenes().LoadSceneNow(level)) {
            std::printf("no scene %s\n", level.c_str());
            return;
        }
        World::Get().Step(1.0f / 60);
        game = FindObjectOfType<SpitChainGame::Game>();
        if (game) game->BeginGame(false);
    }
    if (!game) return;
    for (int i = 0; i < 300 && game->state != SpitChainGame::Game::STATE::PLAYING; ++i)
        World::Get().Step(1.0f / 60);
    // Steady play: the finger stays down with a valid aim (the marching dots and the last trace are drawn),
    // and a slime leaves every 0.25 s, about four in the air at once, landing short of the humans.
    game->isTouchDown = true;
    game->lastPInfo.UpdateInfo(0.1f, 0.6f, 1.2f);
    auto frame = [&](int i) {
        if (i % 15 == 0) {
            game->pInfo.UpdateInfo(0.1f, 0.35f, 1.35f);
            game->GeneratePuke();
        }
        game->pInfo.UpdateInfo(0.1f, 0.6f, 1.2f);
        World::Get().Step(1.0f / 60);
    };
    for (int i = 0; i < 240; ++i) frame(i);  // warm-up: the pools grow to what steady play needs
    std::vector<double> ms;
    long created = 0, destroyed = 0, worst = 0;
    std::set<uint64_t> before = EntityIds();
    for (int i = 0; i < frames; ++i) {
        auto t0 = Clock::now();
        frame(i);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        std::set<uint64_t> after = EntityIds();
        long c = 0, d = 0;
        for (uint64_t id : after) c += !before.contains(id);
        for (uint64_t id : before) d += !after.contains(id);
        created += c;
        destroyed += d;
        worst = std::max(worst, c + d);
        before = std::move(after);
    }
    std::sort(ms.begin(), ms.end());
    double mean = 0;
    for (double v : ms) mean += v;
    mean /= static_cast<double>(ms.size());
    std::printf("%s, %s: %zu humans, %d steady frames\n", level.c_str(),
                inFlow ? "with the game view and HUD" : "the level alone", game->characters.size(), frames);
    std::printf("  update cost: mean %.3f ms, median %.3f ms, p99 %.3f ms (goal <= 2 ms: %s)\n", mean,
                ms[ms.size() / 2], ms[ms.size() * 99 / 100],
                ms[ms.size() * 99 / 100] <= 2.0 ? "met" : "MISSED");
    std::printf(
        "  entities created %ld, destroyed %ld over %d frames, at most %ld in one frame (goal 0: %s)\n",
        created, destroyed, frames, worst, created + destroyed == 0 ? "met" : "MISSED");
    std::printf("  slime pool: %zu made in all\n", static_cast<size_t>(game->slimePool->createdCount()));
    World::Reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
}

void SolverSpeed(const std::string& level, int tries) {
    using namespace LevelSolver;
    std::string dir = (fs::temp_directory_path() / ("zp-bench-solver-" + std::to_string(getpid()))).string();
    Runner runner(level, dir, 1);
    auto model = MakeModel(runner.Probe(nullptr).gameType);
    if (!model) return;
    const double start = FirstActionTime(runner.Probe(model.get()));
    std::vector<std::vector<Action>> shots;
    for (int i = 0; i < tries; ++i)
        shots.push_back({{20.0f + 60.0f * i / tries, 0.3f + 0.7f * ((i * 7) % tries) / tries}});

    double simulated = 0;
    auto t0 = Clock::now();
    for (auto& plan : shots) simulated += runner.Run(*model, plan, start).simulated;
    double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    std::printf("  solver, fresh tries: %d tries, %.0f game s in %.2f s wall: %.0fx real time on one core\n",
                tries, simulated, wall, simulated / wall);

    // From a snapshot, as the solver tries: one worker (one core), each try in a forked copy. Counted as the
    // game time each try stands for (from the start of the level), and as the time actually stepped.
    ForkEvaluator evaluate(level, 1, 1, start);
    t0 = Clock::now();
    evaluate(shots);
    wall = std::chrono::duration<double>(Clock::now() - t0).count();
    const double ratio = evaluate.represented / wall;
    std::printf(
        "  solver, snapshot tries: %.0f game s (%.0f stepped) in %.2f s wall: %.0fx real time on one core "
        "(goal >= 1000x: %s)\n",
        evaluate.represented, evaluate.stepped, wall, ratio, ratio >= 1000 ? "met" : "MISSED");
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace

int main(int argc, char** argv) {
    std::string level = "SpitChain_8";
    int frames = 600, tries = 60;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--frames" && i + 1 < argc)
            frames = std::max(10, std::atoi(argv[++i]));
        else if (a == "--tries" && i + 1 < argc)
            tries = std::max(1, std::atoi(argv[++i]));
        else if (a.rfind("--", 0) != 0)
            level = a;  // other options (scripts/bench's) are not ours
    }
    Backends::headless = true;
    Log::SetStdoutEnabled(false);
    World::Get().scenes().LoadBuildListFile(FileSystem::Join(Application::dataPath(), "Scenes/build.json"));
    FrameCost(level, frames, false);
    FrameCost(level, frames, true);
    SolverSpeed(level, tries);
    return 0;
}
