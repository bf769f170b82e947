// Prints the level solver's speed on one core, in game seconds per wall second, for tries from a snapshot (what
// the solver does: one worker, each try a forked copy of the level played idle up to the first action), for a
// level of each game. The game time a try stands for is counted from the start of the level. Goal: >= 1000x.
// Usage: level_solver_bench [LEVEL...] [--tries N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Backends.h"
#include "engine/core/FileSystem.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "tools/level-solver/Evaluator.h"
#include "tools/level-solver/Solver.h"
#include "tools/level-solver/TempFolder.h"

namespace {

using namespace LevelSolver;

bool Measure(const std::string& level, int tries) {
    const TempFolder folder("bench");
    Runner runner(level, folder.path(), 1);
    auto model = MakeModel(runner.Probe(nullptr).gameType);
    if (!model) {
        std::printf("%s: no input model\n", level.c_str());
        return false;
    }
    const LevelInfo info = runner.Probe(model.get());
    const double start = FirstActionTime(info);
    // Random plausible plans, as the random-win share plays them: a shot, or a few strokes.
    const int length = model->Discrete() ? std::min(6, model->MaxActions()) : 1;
    std::mt19937_64 rng(7);
    std::vector<std::vector<Action>> plans(static_cast<size_t>(tries));
    for (auto& plan : plans)
        for (int k = 0; k < length; ++k) plan.push_back(model->RandomAction(rng));
    ForkEvaluator evaluate(level, 1, 1, start);
    const auto t0 = std::chrono::steady_clock::now();
    evaluate(plans);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double ratio = evaluate.represented / wall;
    std::printf(
        "%s (%s, %d actions a try): %d tries, %.0f game s (%.0f stepped from the snapshot) in %.2f s: "
        "%.0fx real time on one core (goal >= 1000x: %s)\n",
        level.c_str(), info.gameType.c_str(), length, tries, evaluate.represented, evaluate.stepped, wall,
        ratio, ratio >= 1000 ? "met" : "MISSED");
    return ratio >= 1000;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> levels;
    int tries = 100;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--tries" && i + 1 < argc)
            tries = std::max(1, std::atoi(argv[++i]));
        else if (a.rfind("--", 0) != 0)
            levels.push_back(a);  // other options (scripts/bench's) are not ours
    }
    if (levels.empty()) levels = {"SpitChain_8", "GlyphStrike_8", "PortalGlyph_8"};
    engine::Backends::headless = true;
    engine::Log::SetStdoutEnabled(false);
    engine::World::Get().scenes().LoadBuildListFile(
        engine::FileSystem::Join(engine::Application::dataPath(), "Scenes/build.json"));
    for (const std::string& level : levels) Measure(level, tries);
    engine::World::Reset();
    return 0;
}
