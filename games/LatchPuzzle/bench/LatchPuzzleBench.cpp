// Prints, for the busiest LatchPuzzle level (headless, 1/60 s frames):
//   the update cost of a frame while the level plays out its winning pulls (a crate falling into the pit, the
//   zombie falling, running and biting; goal <= 0.5 ms), and of a frame at rest before the first pull,
//   entities created and destroyed per frame once the level has begun (goal 0),
//   and the level solver's speed on one core for tries from a snapshot (goal >= 1000x real time).
// Usage: latchpuzzle_bench [LEVEL] [--tries N]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Backends.h"
#include "engine/core/FileSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Query.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "games/LatchPuzzle/LatchPuzzleGame.h"
#include "games/LatchPuzzle/Pin.h"
#include "tools/level-solver/Evaluator.h"
#include "tools/level-solver/Solver.h"

namespace {

using namespace engine;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
constexpr float kFrame = 1.0f / 60;

std::set<uint64_t> EntityIds() {
    std::set<uint64_t> ids;
    for (Scene* s : World::Get().scenes().loadedScenes())
        for (auto& e : s->entities())
            if (!e->isDestroyed()) {
                ObjectId id = e->GetInstanceId();
                uint64_t key = 0;
                static_assert(sizeof(id) <= sizeof(key));
                std::memcpy(&key, &id, sizeof(id));
                ids.insert(key);
            }
    return ids;
}

struct Costs {
    std::vector<double> ms;
    long created = 0, destroyed = 0;
    void Report(const char* what) {
        std::sort(ms.begin(), ms.end());
        double mean = 0;
        for (double v : ms) mean += v;
        mean /= static_cast<double>(std::max<size_t>(1, ms.size()));
        const double p99 = ms.empty() ? 0 : ms[ms.size() * 99 / 100];
        std::printf("  %s, %zu frames: mean %.3f ms, median %.3f ms, p99 %.3f ms (goal <= 0.5 ms: %s)\n",
                    what, ms.size(), mean, ms.empty() ? 0 : ms[ms.size() / 2], p99,
                    p99 <= 0.5 ? "met" : "MISSED");
        std::printf("    entities created %ld, destroyed %ld (goal 0: %s)\n", created, destroyed,
                    created + destroyed == 0 ? "met" : "MISSED");
    }
};

void Step(Costs& costs, std::set<uint64_t>& before) {
    const auto t0 = Clock::now();
    World::Get().Step(kFrame);
    costs.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    std::set<uint64_t> after = EntityIds();
    for (uint64_t id : after) costs.created += !before.contains(id);
    for (uint64_t id : before) costs.destroyed += !after.contains(id);
    before = std::move(after);
}

// The pins of the level's winning script ("# pull NAME" lines), in its order.
std::vector<std::string> WinningPulls(const std::string& level) {
    std::vector<std::string> names;
    std::ifstream in(std::string(ZP_SOURCE_DIR) + "/tests/levels/" + level + ".script");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("# pull ", 0) == 0) names.push_back(line.substr(7, line.find(' ', 7) - 7));
    return names;
}

// The level alone (its scene loaded and begun), or through the whole level flow (the view stack and the game
// view over it): at rest for two seconds, then its winning pulls, a second apart, and the frames until the
// outcome is reported.
void FrameCost(const std::string& level, bool inFlow) {
    const std::string dir =
        (fs::temp_directory_path() / ("zp-bench-latch-flow-" + std::to_string(getpid()))).string();
    LatchPuzzleGame::Game* game = nullptr;
    if (inFlow) {
        LevelSolver::Runner runner(level, dir, 1);
        auto model = LevelSolver::MakeModel("LatchPuzzleGame.Game");
        const LevelSolver::LevelInfo info = runner.Probe(model.get());
        runner.Snapshot(*model, info.firstAction + 0.5);
        game = FindObjectOfType<LatchPuzzleGame::Game>();
    } else {
        World::Reset();
        if (!World::Get().scenes().LoadSceneNow(level)) {
            std::printf("no scene %s\n", level.c_str());
            return;
        }
        World::Get().Step(kFrame);
        game = FindObjectOfType<LatchPuzzleGame::Game>();
        if (game) game->BeginGame(false);
    }
    if (!game) return;
    std::vector<LatchPuzzleGame::Pin*> pins;
    for (const std::string& name : WinningPulls(level))
        for (auto* item : game->gameItems)
            if (auto* p = dynamic_cast<LatchPuzzleGame::Pin*>(item); p && p->entity().name() == name)
                pins.push_back(p);
    std::printf("%s, %s: %zu items, %zu pulls to win\n", level.c_str(),
                inFlow ? "with the game view over it" : "the level alone", game->gameItems.size(),
                pins.size());
    std::set<uint64_t> before = EntityIds();
    Costs rest, play;
    for (int i = 0; i < 120; ++i) Step(rest, before);
    for (auto* p : pins) {
        p->PullOut();
        for (int i = 0; i < 60; ++i) Step(play, before);
    }
    for (int i = 0; i < 900 && !game->HasEnd(); ++i) Step(play, before);
    rest.Report("at rest");
    play.Report(game->HasWon() ? "playing out to the win" : "playing out (not won)");
    World::Reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
}

void SolverSpeed(const std::string& level, int tries) {
    using namespace LevelSolver;
    const std::string dir =
        (fs::temp_directory_path() / ("zp-bench-latch-" + std::to_string(getpid()))).string();
    Runner runner(level, dir, 1);
    auto model = MakeModel(runner.Probe(nullptr).gameType);
    if (!model) return;
    const double start = FirstActionTime(runner.Probe(model.get()));
    std::mt19937_64 rng(7);
    std::vector<std::vector<Action>> plans(static_cast<size_t>(tries));
    for (auto& plan : plans)
        for (int k = 0; k < 2; ++k) plan.push_back(model->RandomAction(rng));
    ForkEvaluator evaluate(level, 1, 1, start);
    const auto t0 = Clock::now();
    evaluate(plans);
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    const double ratio = evaluate.represented / wall;
    std::printf(
        "  solver, %d snapshot tries of 2 pulls: %.0f game s (%.0f stepped) in %.2f s wall: %.0fx real time "
        "on "
        "one core (goal >= 1000x: %s)\n",
        tries, evaluate.represented, evaluate.stepped, wall, ratio, ratio >= 1000 ? "met" : "MISSED");
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace

int main(int argc, char** argv) {
    std::string level = "LatchPuzzle_10";
    int tries = 200;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--tries" && i + 1 < argc)
            tries = std::max(1, std::atoi(argv[++i]));
        else if (a.rfind("--", 0) != 0)
            level = a;  // other options (scripts/bench's) are not ours
    }
    Backends::headless = true;
    Log::SetStdoutEnabled(false);
    World::Get().scenes().LoadBuildListFile(FileSystem::Join(Application::dataPath(), "Scenes/build.json"));
    FrameCost(level, false);
    FrameCost(level, true);
    SolverSpeed(level, tries);
    return 0;
}
