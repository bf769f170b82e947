// Runs a scene headless (and, when a GL context can be had, with the real renderer off-screen) and prints:
//   the update cost per frame, the render cost per frame, and resident memory after 600 and 6,000 frames.
// Usage: scene_frame_bench [SCENE] [--render] [--crowd]   (default scene: Sandbox)
//   --crowd adds 200 animated characters, 50 falling physics bodies and 20 looping particle emitters.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "engine/animation/Animator.h"
#include "engine/core/Backends.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Prefabs.h"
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

void AddCrowd() {
    using namespace engine;
    const char* characters[] = {"Zombie", "HumanA", "HumanB", "HumanC", "HumanD", "Soldier", "Gunner"};
    const char* moves[] = {"walk", "run", "dance", "attack", "win"};
    for (int i = 0; i < 200; ++i) {
        Entity* original = Prefabs::Load(std::string("Prefabs/Characters/") + characters[i % 7]);
        if (!original) continue;
        Vector3 at{-4.5f + (i % 20) * 0.47f, 0, 1.0f + (i / 20) * 0.6f};
        Entity* e = Entity::Instantiate(*original, at, math::Euler({0, 180, 0}));
        if (auto* animator = e->GetComponent<Animator>()) animator->SetTrigger(moves[i % 5]);
    }
    for (int i = 0; i < 50; ++i) {
        if (Entity* crate = Prefabs::Load("Prefabs/Bench/Crate"))
            Entity::Instantiate(*crate, {-2.0f + (i % 10) * 0.45f, 2.0f + (i / 10) * 0.8f, 3.0f},
                                math::Euler({0, i * 7.0f, 0}));
    }
    for (int i = 0; i < 20; ++i) {
        if (Entity* smoke = Prefabs::Load("Prefabs/Effects/Smoke"))
            Entity::Instantiate(*smoke, {-4.0f + i * 0.42f, 0, 7.0f}, math::Euler({-90, 0, 0}));
    }
}

struct Timing {
    double update = 0;
    double render = 0;
};

}  // namespace

int main(int argc, char** argv) {
    std::string scene = "Sandbox";
    bool render = false, crowd = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--render") == 0)
            render = true;
        else if (std::strcmp(argv[i], "--crowd") == 0)
            crowd = true;
        else
            scene = argv[i];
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
    if (crowd) AddCrowd();
    // Time drawing apart from the rest of the frame: from the last after-update handler (added after the
    // modules' own, which the scene load installed) to the end of the frame.
    Timing t;
    std::chrono::steady_clock::time_point renderStart;
    world.onAfterUpdate.Add([&] { renderStart = std::chrono::steady_clock::now(); });
    world.onFrameEnd.Add([&] {
        t.render += std::chrono::duration<double>(std::chrono::steady_clock::now() - renderStart).count();
    });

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
    std::printf("scene %s%s (%s)\n", scene.c_str(), crowd ? " + 200 characters, 50 bodies, 20 emitters" : "",
                render ? "real renderer, off-screen" : "headless");
    std::printf(
        "update per frame: %.3f ms (frames 60-600), %.3f ms (frames 600-6000); goal <= 2 ms, ratio %.2f\n",
        update600 * 1e3, updateLong * 1e3, updateLong * 1e3 / 2.0);
    if (render)
        std::printf("render per frame: %.3f ms at %dx%d\n", renderLong * 1e3, Backends::windowWidth,
                    Backends::windowHeight);
    std::printf("resident memory: %ld KiB after 600 frames, %ld KiB after 6000 frames, growth %ld KiB\n",
                rss600, rss6000, rss6000 - rss600);
    World::Reset();
    return 0;
}
