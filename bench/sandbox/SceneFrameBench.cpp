// Runs a scene headless (and, when a GL context can be had, with the real renderer off-screen) and prints:
//   the update cost per frame, the render cost per frame, and resident memory after 600 and 6,000 frames.
// Usage: scene_frame_bench [SCENE] [--render]      (default scene: Sandbox)
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "engine/core/Backends.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace {

long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

struct Timing {
    double update = 0;
    double render = 0;
};

}  // namespace

int main(int argc, char** argv) {
    std::string scene = "Sandbox";
    bool render = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--render") == 0) render = true;
        else scene = argv[i];
    }
    using namespace engine;
    Log::SetStdoutEnabled(false);
    Backends::headless = !render;
    Backends::hidden = render;
    auto& world = World::Get();
    if (!world.scenes().LoadSceneNow(scene)) {
        std::fprintf(stderr, "scene %s not found\n", scene.c_str());
        return 1;
    }
    // Time the render hook apart from the rest of the frame.
    Timing t;
    std::chrono::steady_clock::time_point renderStart;
    world.onRender.Add([&] { renderStart = std::chrono::steady_clock::now(); });
    world.onFrameEnd.Add([&] { t.render += std::chrono::duration<double>(std::chrono::steady_clock::now() - renderStart).count(); });

    auto run = [&](int frames) {
        Timing before = t;
        auto start = std::chrono::steady_clock::now();
        double renderBefore = t.render;
        for (int i = 0; i < frames; ++i) world.Step(1.0f / 60);
        double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        double renderPart = t.render - renderBefore;
        (void)before;
        return std::pair<double, double>{(total - renderPart) / frames, renderPart / frames};
    };
    run(60);  // warm-up: first-use loading
    auto [update600, render600] = run(540);
    long rss600 = ResidentKiB();
    auto [updateLong, renderLong] = run(5400);
    long rss6000 = ResidentKiB();
    std::printf("scene %s (%s)\n", scene.c_str(), render ? "real renderer, off-screen" : "headless");
    std::printf("update per frame: %.3f ms (frames 60-600), %.3f ms (frames 600-6000); goal <= 2 ms, ratio %.2f\n",
                update600 * 1e3, updateLong * 1e3, updateLong * 1e3 / 2.0);
    if (render) std::printf("render per frame: %.3f ms at %dx%d\n", renderLong * 1e3, Backends::windowWidth, Backends::windowHeight);
    std::printf("resident memory: %ld KiB after 600 frames, %ld KiB after 6000 frames, growth %ld KiB\n", rss600, rss6000,
                rss6000 - rss600);
    World::Reset();
    return 0;
}
