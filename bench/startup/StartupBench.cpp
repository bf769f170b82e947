// Times the start-up sequence from launch to the game view's first level frame and prints that time minus
// the splash's fixed 3 s (goal: under 300 ms), for an online start against a loopback backend (user id,
// configuration lookup and file, version check) and for an offline start. Frames are paced to the wall
// clock at 60 Hz, as a window's would be, so the splash's 3 s are real seconds. Also printed: when the
// configuration was in, when the game view came, and when its first game began (after the splash's fade).
// Usage: startup_bench   (headless: null window, renderer and audio)
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include <unistd.h>

#include "core/Boot.h"
#include "core/BootServices.h"
#include "core/GameApplication.h"
#include "core/GameView.h"
#include "engine/core/Application.h"
#include "engine/core/Backends.h"
#include "engine/core/FileSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "engine/core/Query.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/device/NullDeviceServices.h"
#include "sdk/GameInfo.h"
#include "tests/support/LoopbackServer.h"

namespace {

using namespace engine;
using Clock = std::chrono::steady_clock;

constexpr double GOAL_MS = 300;
constexpr double LIMIT_S = 20;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Run {
    std::optional<double> configuredMs, gameViewMs, firstLevelFrameMs, gameBegunMs;
    std::optional<double> loadingEnd;  // the "loading_end" value, seconds
};

// One start from a fresh world, in its own data folder. The launch is the moment the world is made.
std::optional<Run> Start(bool online, const std::string& backendUrl) {
    auto launch = Clock::now();
    World::Reset();
    auto dataDir = std::filesystem::temp_directory_path() /
                   ("zp-startup-bench-" + std::to_string(::getpid()) + (online ? "-online" : "-offline"));
    std::filesystem::remove_all(dataDir);
    Application::SetPersistentDataPath(dataDir.string());
    Preferences::SetFile((dataDir / "prefs.json").string());
    Screen::SetBackend(std::make_shared<NullScreen>(Backends::windowWidth, Backends::windowHeight));
    DeviceServices::Use(std::make_unique<NullDeviceServices>(!online));
    Nubrisk::GameInfo::SetBackendOverride(online ? backendUrl : "");
    BootServices::WireLinkedServices();
    auto& scenes = World::Get().scenes();
    scenes.LoadBuildListFile(FileSystem::Join(Application::dataPath(), "Scenes/build.json"));
    if (!scenes.LoadSceneNow("Boot")) {
        std::fprintf(stderr, "no start-up scene\n");
        return std::nullopt;
    }
    Run run;
    auto next = Clock::now();
    auto last = Clock::now();
    while (MsSince(launch) < LIMIT_S * 1000) {
        auto now = Clock::now();
        float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        World::Get().Step(std::max(dt, 0.001f));
        double at = MsSince(launch);
        Boot* boot = Boot::Instance();
        GameApplication* app = GameApplication::Instance();
        if (!run.configuredMs && app->levelList) run.configuredMs = at;
        GameView* view = FindObjectOfType<GameView>(true);
        if (!run.gameViewMs && view) run.gameViewMs = at;
        if (!run.firstLevelFrameMs && view && view->levelScene()) run.firstLevelFrameMs = at;
        if (!run.gameBegunMs && view && view->state == GameView::State::RUN) run.gameBegunMs = at;
        if (boot && boot->loadingTime) run.loadingEnd = boot->loadingTime;
        if (run.firstLevelFrameMs && run.gameBegunMs && run.loadingEnd) return run;
        next += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(next);
    }
    std::fprintf(stderr, "the %s start did not reach its first level in %.0f s\n",
                 online ? "online" : "offline", LIMIT_S);
    return std::nullopt;
}

void Print(const char* name, const Run& run) {
    double overhead = *run.firstLevelFrameMs - Boot::MIN_SPLASH_SECONDS * 1000;
    std::printf(
        "startup %-8s first level frame %7.1f ms after launch; minus the 3 s splash: %6.1f ms "
        "(goal < %.0f ms, ratio %.2f)\n",
        name, *run.firstLevelFrameMs, overhead, GOAL_MS, overhead / GOAL_MS);
    std::printf(
        "startup %-8s configuration in at %6.1f ms, game view at %6.1f ms, first game begun at %6.1f ms "
        "(after the splash's fade), loading_end %.3f s\n",
        name, run.configuredMs.value_or(-1), run.gameViewMs.value_or(-1), *run.gameBegunMs, *run.loadingEnd);
}

}  // namespace

int main() {
    Log::SetStdoutEnabled(false);
    Backends::headless = true;
    LoopbackServer server(8);
    auto& http = server.http();
    http.Post("/player/auth", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"nbuid":"bench-user"})", "application/json");
    });
    http.Post("/rc/config", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"message":")" + server.Url("/configs/bench.json") + "\"}", "application/json");
    });
    http.Get("/configs/bench.json", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"cfgId":"bench","levelsData":["RidgeGlide_1","Bench_2"]})", "application/json");
    });
    http.Post("/rc/build", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"message":"1"})", "application/json");
    });
    http.Post(".*", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("{}", "application/json");
    });
    server.Start();

    auto online = Start(true, server.Url("/"));
    auto offline = Start(false, "");
    World::Reset();
    server.Stop();
    if (!online || !offline) return 1;
    Print("online", *online);
    Print("offline", *offline);
    return 0;
}
