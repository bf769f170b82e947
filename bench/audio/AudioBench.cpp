// Audio costs a frame pays: advancing many playing sources (the effect pools of the sound system grow to the
// largest overlap) and pushing mixer changes to them; and loading every shipped clip from disk.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Application.h"
#include "engine/core/Backends.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

void BM_FrameWithPlayingSources(benchmark::State& state) {
    Log::SetStdoutEnabled(false);
    Backends::headless = true;
    World::Reset();
    World::Get().scenes().CreateScene("Bench");
    const int count = static_cast<int>(state.range(0));
    auto mixer = AudioMixer::BuiltIn();
    auto group = mixer->FindGroup("SFX");
    std::vector<float> samples(8000, 0.1f);
    auto clip = AudioClip::Create("tone", 8000, 1, samples);
    for (int i = 0; i < count; ++i) {
        auto* s = Entity::Create("Player")->AddComponent<AudioSource>();
        s->clip = clip;
        s->loop = true;
        s->outputAudioMixerGroup = group;
        s->Play();
    }
    World& world = World::Get();
    world.Step(1.0f / 60);  // settle starts
    double seconds = 0;
    int frame = 0;
    for (auto _ : state) {
        mixer->SetFloat("SFXVolume", (frame++ % 2) ? -6.0f : 0.0f);  // every source's gain changes
        auto start = std::chrono::steady_clock::now();
        world.Step(1.0f / 60);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double usPerFrame = seconds * 1e6 / static_cast<double>(state.iterations());
    state.counters["us_per_frame"] = usPerFrame;
    state.counters["ns_per_source"] = usPerFrame * 1000.0 / count;
    // A frame is 16.7 ms; audio bookkeeping should stay a small slice of the 2 ms update budget.
    state.counters["ratio_to_2ms"] = usPerFrame / 2000.0;
    World::Reset();
}

BENCHMARK(BM_FrameWithPlayingSources)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);

void BM_LoadShippedClips(benchmark::State& state) {
    Log::SetStdoutEnabled(false);
    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(fs::path(Application::dataPath()) / "Audio"))
        if (e.path().extension() == ".wav" || e.path().extension() == ".ogg")
            files.push_back(e.path().string());
    size_t loaded = 0;
    for (auto _ : state) {
        AudioClip::ClearCache();
        for (const auto& f : files) loaded += AudioClip::Load(f) ? 1 : 0;
    }
    state.counters["clips"] = static_cast<double>(files.size());
    state.counters["clips_loaded_per_s"] =
        benchmark::Counter(static_cast<double>(loaded), benchmark::Counter::kIsRate);
    AudioClip::ClearCache();
}

BENCHMARK(BM_LoadShippedClips)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
