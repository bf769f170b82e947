#include "app/Runner.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "app/GameHooks.h"
#include "app/Script.h"
#include "engine/core/AppLifecycle.h"
#include "engine/core/Application.h"
#include "engine/core/Backends.h"
#include "engine/core/DevConsole.h"
#include "engine/core/FileSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/device/DeviceServices.h"
#include "engine/net/HttpClient.h"
#include "sdk/GameInfo.h"

namespace {

using namespace engine;

// How often a suspended window looks for its restore.
constexpr int SUSPENDED_POLL_MS = 50;

// A variable that is set but empty counts as no display, which is why the first character is
// tested as well as the pointer.
bool DisplayAvailable() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && std::string(driver) == "offscreen") return true;  // real GL without a display
    const char* x = std::getenv("DISPLAY");
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wl && *wl);
}

void TakeScreenshot(const std::string& file) {
    // The capture hook can be unset, so it is tested before use; the run goes on without the
    // picture.
    if (!Backends::captureScreenshot) {
        Log::Warning("screenshot " + file + " skipped: nothing is drawn in a headless run");
        return;
    }
    if (Backends::captureScreenshot(file))
        Log::Info("screenshot written: " + file);
    else
        Log::Error("screenshot " + file + " could not be written");
}

}  // namespace

int RunGame(const Options& options) {
    Backends::headless = options.headlessForced || !DisplayAvailable();
    if (!options.headlessForced && Backends::headless) Log::Info("No display found: running headless");
    Backends::offline = options.offline;
    Backends::fullScreen = options.fullScreen;
    Nubrisk::GameInfo::SetBackendOverride(options.backend);
    const uint64_t seed =
        RunSeed(options, Backends::headless,
                static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    if (!options.seedGiven && !Backends::headless)
        Log::Info("Random seed " + std::to_string(seed) + " (from the clock; --seed repeats it)");
    Random::InitState(seed);
    if (!options.dataDir.empty())
        Application::SetPersistentDataPath(options.dataDir);
    else
        Application::SetPersistentDataPath(Application::DefaultPersistentDataPath());
    // Device services are made after the data folder is known: they keep the device's ids there.
    if (options.offline)
        Log::Info(DeviceServices::Get().IsNetworkReachable() ? "Network: reachable despite --offline"
                                                             : "Network: unreachable (--offline)");

    ScriptHost host;
    host.console = [](const std::string& line) {
        if (DevConsole* console = DevConsole::Active())
            console->Execute(line);
        else
            Log::Error("console: there is no developer console (debug mode is off)");
    };
    host.screenshot = TakeScreenshot;
    host.quit = [] { AppLifecycle::Quit(); };
    GameHooks::Install(host);

    std::vector<ScriptLine> scriptLines;
    if (!options.scriptFile.empty()) {
        auto text = FileSystem::ReadText(options.scriptFile);
        if (!text) {
            Log::Error("Cannot read script " + options.scriptFile);
            return 2;
        }
        auto parsed = ParseScript(*text, options.scriptFile);
        if (!parsed.error.empty()) {
            Log::Error(parsed.error);
            return 2;
        }
        scriptLines = std::move(parsed.lines);
    }
    ScriptPlayer script(std::move(scriptLines), host);

    auto& scenes = World::Get().scenes();
    scenes.LoadBuildListFile(FileSystem::Join(Application::dataPath(), "Scenes/build.json"));
    if (!GameHooks::Start(options)) return 1;

    std::vector<ScreenshotRequest> shots = options.screenshots;
    const bool fixedStep = Backends::headless || options.dtGiven;
    const float dt = options.dt;
    long frame = 0;
    auto last = std::chrono::steady_clock::now();
    while (!World::Get().quitRequested()) {
        if (options.frames && frame >= *options.frames) break;
        if (options.seconds && Time::time + 1e-9 >= *options.seconds) break;
        float step = dt;
        if (!fixedStep) {
            // A window paces to the target frame rate and uses the real frame time, capped so a stall is not
            // a leap.
            double target = 1.0 / std::max(1, Time::targetFrameRate);
            auto now = std::chrono::steady_clock::now();
            double elapsed = std::chrono::duration<double>(now - last).count();
            if (elapsed < target)
                std::this_thread::sleep_for(std::chrono::duration<double>(target - elapsed));
            now = std::chrono::steady_clock::now();
            step = static_cast<float>(std::min(0.1, std::chrono::duration<double>(now - last).count()));
            last = now;
        }
        if (AppLifecycle::suspended()) {
            // Minimised or hidden: the world only hears its window, and the process sleeps between looks.
            World::Get().Step(step);
            std::this_thread::sleep_for(std::chrono::milliseconds(SUSPENDED_POLL_MS));
            last = std::chrono::steady_clock::now();
            continue;
        }
        script.RunUntil(Time::time + step, step);
        // Headless game time outruns the wall clock: a frame waits for the answers in flight, so each arrives
        // at the same game moment in every run, as it would on a device, only sooner.
        if (Backends::headless) HttpClient::Get().WaitForInFlight();
        World::Get().Step(step);
        ++frame;
        for (auto it = shots.begin(); it != shots.end();) {
            if (Time::time + 1e-9 >= it->seconds) {
                TakeScreenshot(it->file);
                it = shots.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& s : shots)
        Log::Warning("screenshot " + s.file + " at " + std::to_string(s.seconds) +
                     " s not taken: the run ended first");
    Log::Info("Run ended after " + std::to_string(frame) + " frames, " + std::to_string(Time::time) + " s");
    // Every normal end (frames, seconds, a quit command, the window closed) pauses and quits the app, so
    // what saves on pause is saved.
    AppLifecycle::Quit();
    GameHooks::Stop();
    World::Reset();
    return 0;
}
