// Plays won levels in a row through the game view and prints:
//   the swap time ("next" pressed -> first frame of the new level), the worst frame while the next level
//   preloads behind the result view, their ratios to the goals (swap < 100 ms, no preload frame over two
//   frame budgets = 33 ms), and resident memory and entity count after every swap (steady from swap 5 on).
// Usage: level_swap_bench [--render] [--swaps N] [--trace]
//   --render: real GL renderer in a hidden window (SDL_VIDEODRIVER=offscreen draws without a display)
//   --trace: every preload frame, split into scene loads, update, late update and render
// Frames are stepped back to back at 1/60 s; the swap's wall time on a device paced at 60 Hz is also printed
// (each frame costs at least one 16.7 ms budget there).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/BaseGame.h"
#include "core/GameApplication.h"
#include "core/GameView.h"
#include "engine/core/Application.h"
#include "engine/core/Backends.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "localisation/Localization.h"
#include "ui/UIManager.h"

namespace {

using namespace engine;
using Clock = std::chrono::steady_clock;

constexpr double FRAME_BUDGET_MS = 1000.0 / 60;
constexpr double PRELOAD_FRAME_GOAL_MS = 33;
constexpr double SWAP_GOAL_MS = 100;

long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

// Where the last frame's time went: before the render step, the render step, after it.
Clock::time_point gFrameStart, gRenderStart, gRenderEnd, gBegun, gUpdated;
bool gTrace = false;

double Ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

size_t EntityCount() {
    size_t n = 0;
    for (Scene* s : World::Get().scenes().loadedScenes()) n += s->entityCount();
    return n;
}

// One stepped frame and its wall time in milliseconds.
double Frame() {
    gFrameStart = gRenderStart = gRenderEnd = gBegun = gUpdated = Clock::now();
    World::Get().Step(1.0f / 60);
    auto end = Clock::now();
    return Ms(gFrameStart, end);
}

struct Swap {
    double preloadWorstMs = 0;  // worst frame from the start of the preload until "next" is heard
    int preloadFrames = 0;
    int preloadWorstAt = 0;  // which preload frame (1 = the one that starts it) was the worst
    double swapMs = 0;       // "next" pressed -> end of the first frame the new level runs in
    int swapFrames = 0;
    int activationFrames = 0;  // frames until the new level's scene is the active one
};

class LevelLoop {
public:
    bool Start(std::vector<std::string> levels) {
        Entity::Create("Localization")->AddComponent<Localization>()->Initialize();
        Entity* root = Entity::Create("UIManager");
        manager_ = root->AddComponent<UIManager>();
        for (int i = 0; i < UILayerCount; ++i) {
            Entity* layer = Entity::Create("Layer" + std::to_string(i), root);
            layer->AddComponent<Canvas>()->sortingOrder = 100 * (i + 1);
            manager_->LayerTransforms.push_back(layer);
        }
        GameApplication::Instance()->GenerateLevelList(std::move(levels));
        manager_->PushView("UI/Views/GameView", UILayer::FOREGROUND, [this](UIView* v) {
            view_ = dynamic_cast<GameView*>(v);
            if (!view_) return;
            view_->Begin();
            view_->SetReady();
        });
        return Until([&] { return view_ && view_->state == GameView::State::RUN && manager_->IsReady(); });
    }

    // Wins the running level, waits behind the result view for the preload, presses "next".
    bool Next(Swap& out) {
        GameApplication* app = GameApplication::Instance();
        BaseGame::BaseGame* old = app->GetCurrentGame();
        if (!old) return false;
        old->SetWin();
        bool preloading = false;
        for (int n = 0; n < LIMIT; ++n) {
            double ms = Frame();
            // The preload starts inside the frame that enters the result state.
            if (!preloading && view_->state == GameView::State::RESULT) preloading = true;
            if (preloading && gTrace)
                std::printf(
                    "  preload frame %2d: %7.2f ms (loads+begin %6.2f, update %6.2f, late %6.2f, render "
                    "%6.2f, after %6.2f), %zu entities\n",
                    out.preloadFrames + 1, ms, Ms(gFrameStart, gBegun), Ms(gBegun, gUpdated),
                    Ms(gUpdated, gRenderStart), Ms(gRenderStart, gRenderEnd), Ms(gRenderEnd, Clock::now()),
                    EntityCount());
            if (preloading) {
                ++out.preloadFrames;
                if (ms > out.preloadWorstMs) {
                    out.preloadWorstMs = ms;
                    out.preloadWorstAt = out.preloadFrames;
                }
            }
            if (view_->IsNextLevelReady() && manager_->IsReady()) break;
        }
        if (!view_->IsNextLevelReady()) return false;
        auto pressed = Clock::now();
        Scene* oldScene = view_->levelScene();
        view_->ShowNextLevel();
        for (int n = 0; n < LIMIT; ++n) {
            Frame();
            ++out.swapFrames;
            if (!out.activationFrames && view_->levelScene() != oldScene)
                out.activationFrames = out.swapFrames;
            if (view_->state == GameView::State::RUN && app->GetCurrentGame() &&
                app->GetCurrentGame() != old && !view_->IsLoadingLevel()) {
                out.swapMs = std::chrono::duration<double, std::milli>(Clock::now() - pressed).count();
                // Let the result view finish leaving so the next win starts from a settled stack.
                return Until([&] { return manager_->IsReady(); });
            }
        }
        return false;
    }

private:
    static constexpr int LIMIT = 1200;
    static bool Until(const std::function<bool()>& done) {
        for (int n = 0; n < LIMIT; ++n) {
            if (done()) return true;
            Frame();
        }
        return done();
    }
    UIManager* manager_ = nullptr;
    GameView* view_ = nullptr;
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    bool render = false;
    int swaps = 20;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--render") == 0)
            render = true;
        else if (std::strcmp(argv[i], "--swaps") == 0 && i + 1 < argc)
            swaps = std::max(5, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--trace") == 0)
            gTrace = true;
        // Anything else (scripts/bench passes benchmark flags to every bench) is ignored.
    }
    Log::SetStdoutEnabled(false);
    Backends::headless = !render;
    Backends::hidden = render;
    // A private save folder: the wins must not land in a player's progress.
    auto dataDir =
        std::filesystem::temp_directory_path() / ("zp-level-swap-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dataDir);
    Application::SetPersistentDataPath(dataDir.string());
    Preferences::SetFile((dataDir / "prefs.json").string());
    if (!render)
        Screen::SetBackend(std::make_shared<NullScreen>(Backends::windowWidth, Backends::windowHeight));
    World::Get().scenes().CreateScene("UI");
    // The render step's own handler was added first (at start-up): these run around it.
    World::Get().onAfterUpdate.Add([] { gRenderStart = Clock::now(); });
    World::Get().onFrameBegin.Add([] { gBegun = Clock::now(); });
    World::Get().onAnimation.Add([] { gUpdated = Clock::now(); });
    World::Get().onRender.Add([] { gRenderEnd = Clock::now(); });

    // Level names without scenes of their own all play the placeholder level, as the development start does.
    std::vector<std::string> levels{"RidgeGlide_1"};
    for (int i = 1; i <= swaps; ++i) levels.push_back("Swap" + std::to_string(i) + "_1");
    LevelLoop loop;
    if (!loop.Start(levels)) {
        std::fprintf(stderr, "the first level never ran\n");
        return 1;
    }
    std::vector<Swap> results;
    long rss5 = -1, rssMin = -1, rssMax = -1;
    for (int i = 1; i <= swaps; ++i) {
        Swap s;
        if (!loop.Next(s)) {
            std::fprintf(stderr, "swap %d never finished\n", i);
            return 1;
        }
        results.push_back(s);
        long rss = ResidentKiB();
        if (i == 5) rss5 = rss;
        if (i >= 5) {
            rssMin = rssMin < 0 ? rss : std::min(rssMin, rss);
            rssMax = std::max(rssMax, rss);
        }
        std::printf(
            "swap %2d: worst preload frame %6.2f ms (frame %2d of %2d), swap %6.2f ms in %d frames, "
            "resident %ld KiB, %zu entities\n",
            i, s.preloadWorstMs, s.preloadWorstAt, s.preloadFrames, s.swapMs, s.swapFrames, rss,
            EntityCount());
    }
    long rssEnd = ResidentKiB();

    std::vector<double> swapMs, pacedMs;
    double preloadWorst = 0, swapWorst = 0, pacedWorst = 0;
    int preloadFrames = 0;
    // The first preload also pays first-use costs (result view template, fonts, textures): shown apart.
    double preloadWorstLater = 0;
    for (size_t i = 1; i < results.size(); ++i)
        preloadWorstLater = std::max(preloadWorstLater, results[i].preloadWorstMs);
    for (const Swap& s : results) {
        swapMs.push_back(s.swapMs);
        // On a 60 Hz device every frame of the swap takes at least one budget.
        double paced = std::max(s.swapMs, s.swapFrames * FRAME_BUDGET_MS);
        pacedMs.push_back(paced);
        preloadWorst = std::max(preloadWorst, s.preloadWorstMs);
        swapWorst = std::max(swapWorst, s.swapMs);
        pacedWorst = std::max(pacedWorst, paced);
        preloadFrames = std::max(preloadFrames, s.preloadFrames);
    }
    std::printf("level swap over %d swaps (%s)\n", swaps, render ? "real renderer, off-screen" : "headless");
    std::printf(
        "swap (next -> first frame of new level): median %.2f ms, worst %.2f ms in %d frames; "
        "goal < %.0f ms, ratio %.2f\n",
        Median(swapMs), swapWorst, results.back().swapFrames, SWAP_GOAL_MS, swapWorst / SWAP_GOAL_MS);
    std::printf("  of those frames, %d pass before the new level's scene is active\n",
                results.back().activationFrames);
    std::printf("swap paced at 60 Hz: median %.1f ms, worst %.1f ms; ratio %.2f\n", Median(pacedMs),
                pacedWorst, pacedWorst / SWAP_GOAL_MS);
    std::printf(
        "worst frame during preload: %.2f ms (up to %d frames of preload); goal <= %.0f ms, ratio %.2f\n",
        preloadWorst, preloadFrames, PRELOAD_FRAME_GOAL_MS, preloadWorst / PRELOAD_FRAME_GOAL_MS);
    std::printf(
        "  first preload %.2f ms (at preload frame %d), later preloads worst %.2f ms, ratio %.2f; "
        "last preload's worst at frame %d\n",
        results.front().preloadWorstMs, results.front().preloadWorstAt, preloadWorstLater,
        preloadWorstLater / PRELOAD_FRAME_GOAL_MS, results.back().preloadWorstAt);
    std::printf(
        "resident memory: %ld KiB after 5 swaps, %ld KiB after %d swaps, growth %ld KiB; "
        "from swap 5 on between %ld and %ld KiB\n",
        rss5, rssEnd, swaps, rssEnd - rss5, rssMin, rssMax);
    World::Reset();
    std::filesystem::remove_all(dataDir);
    return 0;
}
