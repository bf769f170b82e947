// Frames with each advert of the desktop ad network on screen, against frames without one: time per frame
// and heap allocations per frame on the frame thread (goal: 0 once steady). `--render` draws off-screen with
// the real renderer (SDL_VIDEODRIVER=offscreen); otherwise headless.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "engine/core/Backends.h"
#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/device/Sdks.h"
#include "monetisation/AdNetworkStandIn.h"
#include "tests/support/AllocationCounter.h"

int main(int argc, char** argv) {
    using namespace engine;
    bool render = argc > 1 && std::strcmp(argv[1], "--render") == 0;
    Log::SetStdoutEnabled(false);
    Backends::headless = !render;
    Backends::hidden = render;
    auto& world = World::Get();
    world.scenes().CreateScene("Bench");
    // Its own settings file, so the bench never touches the player's.
    auto prefs = std::filesystem::temp_directory_path() / "zp-ad-overlay-bench-prefs.json";
    Preferences::SetFile(prefs.string());
    Preferences::SetFloat("ads_video_length", 600);
    Preferences::SetFloat("ads_close_delay", 600);
    Preferences::SetFloat("ads_fill_latency", 0.1f);
    auto& ads = static_cast<Monetisation::AdNetworkStandIn&>(Sdks::Get<Monetisation::AdsSdk>());
    ads.Init("bench");

    struct Figures {
        double ms = 0;
        double allocs = 0;
    };
    auto run = [&](int frames) {
        for (int i = 0; i < 60; ++i) world.Step(1.0f / 60);  // first use: templates, glyphs, draw lists
        testsupport::AllocationCounter counter;
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < frames; ++i) world.Step(1.0f / 60);
        double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return Figures{total * 1e3 / frames, static_cast<double>(counter.count()) / frames};
    };
    auto print = [](const char* what, Figures f) {
        std::printf("%-34s %.3f ms per frame, %.2f allocations per frame (goal 0)\n", what, f.ms, f.allocs);
    };
    std::printf("advert overlays (%s)\n", render ? "real renderer, off-screen" : "headless");
    print("no advert", run(600));
    ads.LoadBanner();
    ads.DisplayBanner();
    print("banner", run(600));
    ads.LoadInterstitial();
    for (int i = 0; i < 30; ++i) world.Step(1.0f / 60);
    ads.ShowInterstitial();
    print("banner + interstitial count-down", run(600));
    World::Reset();
    world.scenes().CreateScene("Bench");
    auto& again = static_cast<Monetisation::AdNetworkStandIn&>(Sdks::Get<Monetisation::AdsSdk>());
    again.Init("bench");
    for (int i = 0; i < 30; ++i) world.Step(1.0f / 60);
    again.ShowRewardedVideo();
    print("rewarded video with progress bar", run(600));
    World::Reset();
    std::filesystem::remove(prefs);
    return 0;
}
