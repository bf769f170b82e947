// Prints, for PathDraw (1/60 s frames):
//   the headless update cost of a steady running frame on the busiest level (two zombies running long routes,
//   a turning gunner watching; goal <= 0.5 ms), and the entities created and destroyed per steady frame
//   (goal 0);
//   the cost of drawing a 5-unit stroke over half a second with the real renderer drawing off-screen: the
//   game's part per frame (the touch handling and the stamps it submits; goal < 0.2 ms) and the whole frame
//   with the graphics card's work, at the levels' brush spacing and at the canvas's finer default;
//   the level solver's speed on one core for tries from a snapshot (goal >= 1000x real time).
// Usage: pathdraw_bench [--frames N] [--tries N]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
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
#include "engine/ui/PointerEventData.h"
#include "games/PathDraw/Character.h"
#include "games/PathDraw/DrawCanvas.h"
#include "games/PathDraw/PathDrawGame.h"
#include "tools/level-solver/Evaluator.h"
#include "tools/level-solver/Solver.h"

namespace {

using namespace engine;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
using PathDrawGame::Character;
using PathDrawGame::Game;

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

struct Stats {
    double mean = 0, median = 0, p99 = 0;
};

Stats Summarise(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    Stats s;
    for (double v : ms) s.mean += v;
    s.mean /= static_cast<double>(ms.size());
    s.median = ms[ms.size() / 2];
    s.p99 = ms[ms.size() * 99 / 100];
    return s;
}

Game* OpenLevel(const std::string& level) {
    World::Reset();
    if (!World::Get().scenes().LoadSceneNow(level)) {
        std::printf("no scene %s\n", level.c_str());
        return nullptr;
    }
    World::Get().Step(kFrame);
    Game* game = FindObjectOfType<Game>();
    if (game) game->BeginGame(false);
    return game;
}

void RunningFrameCost(const std::string& level, int frames) {
    Game* game = OpenLevel(level);
    if (!game) return;
    // Long routes back and forth across the open ground below the wall: the run stays steady for the
    // measured frames, with the gunner turning and checking both zombies every frame.
    for (auto& ref : game->chars) {
        Character* c = ref.Get();
        const Vector3 at = c->transform().position();
        c->ResetPath();
        for (int leg = 0; leg < 40; ++leg) c->AddPoint(at + Vector3{0, 0, leg % 2 ? 0.0f : 2.2f});
    }
    game->SetState(Game::GameState::RUNNING);
    for (int i = 0; i < 60; ++i) World::Get().Step(kFrame);
    std::vector<double> ms;
    long created = 0, destroyed = 0;
    std::set<uint64_t> before = EntityIds();
    for (int i = 0; i < frames && !game->HasEnd(); ++i) {
        auto t0 = Clock::now();
        World::Get().Step(kFrame);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        std::set<uint64_t> after = EntityIds();
        for (uint64_t id : after) created += !before.contains(id);
        for (uint64_t id : before) destroyed += !after.contains(id);
        before = std::move(after);
    }
    if (ms.empty()) return;
    const Stats s = Summarise(ms);
    std::printf("%s running, headless: %zu zombies, %zu steady frames\n", level.c_str(), game->chars.size(),
                ms.size());
    std::printf(
        "  frame (physics, the run, the gunner): mean %.3f ms, median %.3f ms, p99 %.3f ms (goal <= 0.5 ms: "
        "%s)\n",
        s.mean, s.median, s.p99, s.p99 <= 0.5 ? "met" : "MISSED");
    std::printf("  entities created %ld, destroyed %ld over %zu frames (goal 0: %s)\n", created, destroyed,
                ms.size(), created + destroyed == 0 ? "met" : "MISSED");
}

void StrokeCost(const std::string& level, float brushDistance) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // Mesa's software rasterizer otherwise runs on threads beside ours and steals the cores the game's part is
    // timed on; here it rasterizes inside the frame's render step, as a separate graphics card would not.
    ::setenv("LP_NUM_THREADS", "0", 0);
    Backends::headless = false;
    Backends::hidden = true;
    Game* game = OpenLevel(level);
    if (!game) return;
    Character* zombie = game->chars[0].Get();
    PathDrawGame::DrawCanvas* canvas = game->canvasRenderer.Get();
    canvas->maxBrushDistance = brushDistance;
    // The game's own drawing path, touch by touch: a press on the zombie, then 30 drags of 1/6 unit each.
    const Vector3 from = zombie->transform().position();
    std::vector<double> game_ms, frame_ms;
    for (int round = 0; round < 10; ++round) {
        game->SetState(Game::GameState::DRAWING);
        PointerEventData data;
        data.pointerId = 0;
        data.pointerPressRaycast.entity = &zombie->entity();
        data.pointerPressRaycast.worldPosition = from;
        data.pointerCurrentRaycast = data.pointerPressRaycast;
        game->OnTouchDown(data);
        for (int i = 1; i <= 30; ++i) {
            data.pointerCurrentRaycast.worldPosition = from + Vector3{0, 0, 5.0f * i / 30};
            auto t0 = Clock::now();
            game->OnTouchDrag(data);
            auto t1 = Clock::now();
            World::Get().Step(kFrame);
            auto t2 = Clock::now();
            game_ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            frame_ms.push_back(std::chrono::duration<double, std::milli>(t2 - t0).count());
        }
        zombie->ResetPath();
        game->selectedChar = nullptr;
    }
    const Stats g = Summarise(game_ms), f = Summarise(frame_ms);
    std::printf(
        "%s, a 5-unit stroke over 0.5 s with the renderer drawing off-screen (%.0f stamps a frame at "
        "%.3f):\n",
        level.c_str(), 5.0 / 30 / canvas->maxBrushDistance, canvas->maxBrushDistance);
    std::printf("  the game's part per frame: mean %.4f ms, p99 %.4f ms (goal < 0.2 ms: %s)\n", g.mean, g.p99,
                g.p99 < 0.2 ? "met" : "MISSED");
    std::printf("  whole frame with the graphics card's work (software GL here): mean %.3f ms, p99 %.3f ms\n",
                f.mean, f.p99);
    World::Reset();
    Backends::headless = true;
    Backends::hidden = false;
}

void SolverSpeed(const std::string& level, int tries) {
    using namespace LevelSolver;
    std::string dir = (fs::temp_directory_path() / ("zp-bench-solver-" + std::to_string(getpid()))).string();
    Runner runner(level, dir, 1);
    auto model = MakeModel(runner.Probe(nullptr).gameType);
    if (!model) return;
    const double start = FirstActionTime(runner.Probe(model.get()));
    std::vector<std::vector<Action>> plans;
    for (int i = 0; i < tries; ++i) {
        std::vector<Action> plan;
        for (int k = 0; k < model->MaxActions(); ++k)
            plan.push_back({-60.0f + 120.0f * ((i + k * 3) % tries) / tries,
                            1.0f + 5.0f * ((i * 7) % tries) / tries,
                            -90.0f + 180.0f * ((i * 3) % tries) / tries});
        plans.push_back(std::move(plan));
    }
    ForkEvaluator evaluate(level, 1, 1, start);
    auto t0 = Clock::now();
    evaluate(plans);
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    const double ratio = evaluate.represented / wall;
    std::printf(
        "%s, the solver from a snapshot: %d tries, %.0f game s (%.0f stepped) in %.2f s wall: %.0fx real "
        "time "
        "on one core (goal >= 1000x: %s)\n",
        level.c_str(), tries, evaluate.represented, evaluate.stepped, wall, ratio,
        ratio >= 1000 ? "met" : "MISSED");
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 600, tries = 60;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--frames" && i + 1 < argc)
            frames = std::max(10, std::atoi(argv[++i]));
        else if (a == "--tries" && i + 1 < argc)
            tries = std::max(1, std::atoi(argv[++i]));
    }
    Backends::headless = true;
    Log::SetStdoutEnabled(false);
    World::Get().scenes().LoadBuildListFile(FileSystem::Join(Application::dataPath(), "Scenes/build.json"));
    RunningFrameCost("PathDraw_8", frames);
    SolverSpeed("PathDraw_8", tries);
    // The levels' brush spacing, and the ten times finer default of the canvas.
    StrokeCost("PathDraw_1", 0.01f);
    StrokeCost("PathDraw_1", 0.001f);
    return 0;
}
