// Cost of the UI on a busy layout (3 canvases, 156 widgets: 12 panels, 48 texts, 48 radial rings and
// 48 buttons): listing the widgets in drawing order, one pointer ray cast, a frame with a press and a
// release, and the submissions of a drawn frame (rings go as one quad per pixel column). Printed per
// operation and as a share of a 60 Hz frame.
#include <cstdio>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/core/Entity.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/render/Canvas2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIDrawList.h"

using namespace engine;

namespace {

constexpr double kFrameMicroseconds = 1e6 / 60;

// Makes an entity that covers exactly r. Both anchors and the pivot sit at zero, so
// anchoredPosition is a plain offset and sizeDelta is the full size; with the anchors apart, the
// size would also depend on the parent's.
Entity* Widget(const std::string& name, Entity* parent, Rect r) {
    Entity* e = Entity::Create(name, parent);
    auto* rt = e->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
    rt->anchoredPosition = {r.x, r.y};
    rt->sizeDelta = {r.width, r.height};
    return e;
}

// Called before each timed loop. The library may run a benchmark function several times while it
// settles on an iteration count, so the world is reset first; otherwise each run would add three
// more canvases to the last layout.
void Build() {
    World::Reset();
    Log::SetStdoutEnabled(false);
    World::Get().scenes().CreateScene("Bench");
    for (int layer = 0; layer < 3; ++layer) {
        auto* canvas = Entity::Create("Canvas")->AddComponent<Canvas>();
        canvas->sortingOrder = layer;
        for (int p = 0; p < 4; ++p) {
            Entity* panel =
                Widget("Panel", &canvas->entity(), {20.0f + p * 120, 100.0f + layer * 300, 110, 280});
            panel->AddComponent<Image>()->color = {0, 0, 0, 0.5f};
            for (int i = 0; i < 12; ++i) {
                Entity* row = Widget("Row", panel, {5, 5.0f + i * 22, 100, 20});
                // The twelve rows split by i % 3 into four texts, four filled rings and four
                // buttons per panel. The last row starts at 5 + 11 * 22 = 247 and ends at 267,
                // inside the panel's 280.
                if (i % 3 == 0) {
                    row->AddComponent<Text>()->text = "Score 1234 / Điểm";
                } else if (i % 3 == 1) {
                    auto* ring = row->AddComponent<Image>();
                    ring->type = Image::Type::Filled;
                    ring->fillAmount = 0.7f;
                } else {
                    row->AddComponent<Image>();
                    row->AddComponent<Button>();
                }
            }
        }
    }
    // One frame is stepped here so that the new components' first-frame work stays out of the
    // timings.
    World::Get().Step(1.0f / 60);
}

void BM_BuildDrawList(benchmark::State& state) {
    Build();
    for (auto _ : state) benchmark::DoNotOptimize(UIDrawList::Build().items.size());
    state.counters["widgets"] = static_cast<double>(UIDrawList::Build().items.size());
}

void BM_RaycastWidgets(benchmark::State& state) {
    Build();
    // In layout units (400, 950) lies in layer 2's fourth panel, which starts at (380, 700): 250
    // along y is row 11, a button, so there is a widget to hit.
    for (auto _ : state) benchmark::DoNotOptimize(EventSystem::Get().RaycastWidgets({400, 950}).isValid());
}

void BM_FrameWithPressAndRelease(benchmark::State& state) {
    Build();
    float h = static_cast<float>(Screen::height());
    for (auto _ : state) {
        // Both events are queued before a single Step, so one frame handles the press and the
        // release. The y is flipped: 150 in layout units falls on row 2 of the first panel, a
        // button.
        Input::Queue({PointerEvent::Type::Down, 0, {80, h - 150}});
        Input::Queue({PointerEvent::Type::Up, 0, {80, h - 150}});
        World::Get().Step(1.0f / 60);
    }
}

void BM_DrawSubmissions(benchmark::State& state) {
    Build();
    Canvas2D::SetRecording(true);
    size_t commands = 0;
    for (auto _ : state) {
        // Cleared on each pass, so that the count below is one drawing's and not the sum of all
        // passes.
        Canvas2D::Clear();
        Canvas2D::SetRecording(true);
        Canvas::DrawAll();
        commands = Canvas2D::commands().size();
    }
    state.counters["commands"] = static_cast<double>(commands);
    Canvas2D::Clear();
}

// A console reporter that also prints each operation's share of a 60 Hz frame.
class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            double us = r.GetAdjustedRealTime();  // microseconds, the runs' unit
            std::printf("  %-28s %8.1f us per call = %5.2f %% of a 60 Hz frame\n", r.benchmark_name().c_str(),
                        us, 100.0 * us / kFrameMicroseconds);
        }
    }
};

}  // namespace

// Reporter takes the adjusted time as microseconds, and that time comes in the unit set here, so a
// benchmark registered with another unit would print a wrong share.
BENCHMARK(BM_BuildDrawList)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RaycastWidgets)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameWithPressAndRelease)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawSubmissions)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
