// Prints, for the busiest OutbreakBoard level (headless, 1/60 s frames):
//   the update cost of a steady frame (the zombie wandering, every flock's chain under way; goal <= 0.5 ms),
//   entities created and destroyed per steady frame (goal 0: the flocks spawn everyone at begin),
//   and the level solver's speed on one core for tries from a snapshot, in game seconds per wall second
//   (goal >= 1,000x).
// Usage: outbreakboard_bench [LEVEL] [--frames N] [--tries N]
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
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
#include "games/OutbreakBoard/Characters.h"
#include "tools/level-solver/Solver.h"

namespace {

using namespace engine;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

size_t LiveEntities(std::set<const Entity*>& out) {
    out.clear();
    for (Scene* s : World::Get().scenes().loadedScenes())
        for (auto& e : s->entities())
            if (!e->isDestroyed()) out.insert(e.get());
    return out.size();
}

void FrameCost(const std::string& level, int frames) {
    World::Reset();
    if (!World::Get().scenes().LoadSceneNow(level)) {
        std::printf("no scene %s\n", level.c_str());
        return;
    }
    World::Get().Step(1.0f / 60);
    auto* game = FindObjectOfType<OutbreakBoardGame::Game>();
    if (!game) return;
    game->BeginGame(false);
    OutbreakBoardGame::Zombie* zombie = game->zombie.Get();
    // The zombie walks a square (a new direction every second), biting whoever it meets; soldiers are told to
    // look away so the run stays alive to be measured.
    for (auto* s : FindObjectsOfType<OutbreakBoardGame::Solider>()) s->isShooting = true;
    const Vector2 ways[] = {{0, 2}, {2, 0}, {0, -2}, {-2, 0}};
    int way = 0;
    auto frame = [&](int i) {
        if (i % 60 == 0) zombie->Move(ways[way++ % 4]);
        World::Get().Step(1.0f / 60);
    };
    // One human of every flock bitten at the start: by the measured frames every flock is panicking and its
    // chain is under way (turned humans chasing, biting, the others running).
    for (auto& f : game->flocks)
        if (OutbreakBoardGame::FlockOfCharacters* flock = f.Get(); flock && !flock->humanList.empty()) {
            OutbreakBoardGame::HumanAI* first = flock->humanList.front().Get();
            first->SetState(OutbreakBoardGame::HumanAI::STATE::WAIT_INFECTED);
            first->SetState(OutbreakBoardGame::HumanAI::STATE::INFECTED);
            flock->TriggerPanicMode(zombie->transform().position());
        }
    for (int i = 0; i < 240; ++i) frame(i);
    std::set<const Entity*> before, after;
    LiveEntities(before);
    std::vector<double> ms;
    long churn = 0;
    for (int i = 0; i < frames && !game->HasEnd(); ++i) {
        const auto t0 = Clock::now();
        frame(i);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        LiveEntities(after);
        for (const Entity* e : after) churn += !before.contains(e);
        for (const Entity* e : before) churn += !after.contains(e);
        std::swap(before, after);
    }
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    double mean = 0;
    for (double v : ms) mean += v;
    mean /= static_cast<double>(ms.size());
    std::printf("%s: %d humans bitten of %d after the warm-up and %zu frames\n", level.c_str(), game->target,
                game->maxTarget, ms.size());
    std::printf(
        "  frame cost (whole headless step): mean %.3f ms, median %.3f ms, p99 %.3f ms (goal <= 0.5 ms: "
        "%s)\n",
        mean, ms[ms.size() / 2], ms[ms.size() * 99 / 100],
        ms[ms.size() * 99 / 100] <= 0.5 ? "met" : "MISSED");
    std::printf("  entities created or destroyed: %ld over %zu frames (goal 0: %s)\n", churn, ms.size(),
                churn == 0 ? "met" : "MISSED");
    World::Reset();
}

void SolverSpeed(const std::string& level, int tries) {
    using namespace LevelSolver;
    const std::string dir =
        (fs::temp_directory_path() / ("zp-bench-ob-" + std::to_string(getpid()))).string();
    Runner runner(level, dir, 1);
    auto model = MakeModel(runner.Probe(nullptr).gameType);
    if (!model) return;
    const LevelInfo info = runner.Probe(model.get());
    const double start = FirstActionTime(info);
    // Plans of twelve random plausible actions (three seconds of steering), each tried in a forked copy of
    // the snapshot, one at a time (one core).
    std::mt19937_64 rng(7);
    std::vector<std::vector<Action>> plans;
    for (int i = 0; i < tries; ++i) {
        model->Restart();
        std::vector<Action> plan;
        for (int k = 0; k < 12; ++k) plan.push_back(model->RandomAction(rng));
        plans.push_back(std::move(plan));
    }
    runner.Snapshot(*model, start);
    double represented = 0;
    const auto t0 = Clock::now();
    for (auto& plan : plans) {
        int fd[2];
        if (pipe(fd) != 0) return;
        const pid_t child = fork();
        if (child == 0) {
            close(fd[0]);
            TryResult r = runner.ContinueWith(*model, plan, start);
            _exit(write(fd[1], &r.endTime, sizeof r.endTime) == sizeof r.endTime ? 0 : 3);
        }
        close(fd[1]);
        double endTime = 0;
        if (read(fd[0], &endTime, sizeof endTime) == sizeof endTime) represented += endTime;
        close(fd[0]);
        waitpid(child, nullptr, 0);
    }
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    std::printf(
        "  solver, snapshot tries: %d tries, %.0f game s in %.2f s wall: %.0fx real time on one core (goal "
        ">= "
        "1000x: %s)\n",
        tries, represented, wall, represented / wall, represented / wall >= 1000 ? "met" : "MISSED");
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace

int main(int argc, char** argv) {
    std::string level = "OutbreakBoard_8";
    int frames = 600, tries = 60;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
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
    FrameCost(level, frames);
    SolverSpeed(level, tries);
    return 0;
}
