// Cost of one fixed physics step with 50 dynamic bodies (3D on Bullet, 2D on Box2D): while they fall and
// tumble onto each other, and once the pile has settled; a ray cast and a pointer pick through the pile.
// Printed per call and as a share of a 60 Hz frame.
#include <cstdio>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/SphereCollider.h"
#include "engine/picking/PointerRaycaster.h"
#include "engine/render/Camera.h"
#include "engine/ui/WorldRaycaster.h"

using namespace engine;

namespace {

constexpr int kBodies = 50;
constexpr float kStep = 0.02f;
constexpr double kFrameMicroseconds = 1e6 / 60;

// Ground, four walls, and 50 bodies (boxes and balls) dropped in a loose column so that they collide.
void Build3D() {
    World::Reset();
    World::Get().scenes().CreateScene("Bench");
    Entity* ground = Entity::Create("Ground");
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->size = {20, 1, 20};
    for (int side = 0; side < 4; ++side) {  // a pen, so that the balls cannot roll away
        Entity* wall = Entity::Create("Wall");
        float x = side == 0 ? -4.0f : side == 1 ? 4.0f : 0.0f;
        float z = side == 2 ? -4.0f : side == 3 ? 4.0f : 0.0f;
        wall->transform().SetPosition({x, 1, z});
        wall->AddComponent<BoxCollider>()->size = side < 2 ? Vector3{0.5f, 3, 8} : Vector3{8, 3, 0.5f};
    }
    for (int i = 0; i < kBodies; ++i) {
        Entity* e = Entity::Create("Body");
        e->transform().SetPosition({(i % 5) * 1.1f - 2.2f, 1.0f + (i / 5) * 1.2f, ((i / 5) % 2) * 0.4f});
        e->AddComponent<Rigidbody>();
        if (i % 2)
            e->AddComponent<BoxCollider>();
        else
            e->AddComponent<SphereCollider>();
    }
}

void Build2D() {
    World::Reset();
    World::Get().scenes().CreateScene("Bench");
    Entity* ground = Entity::Create("Ground");
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider2D>()->size = {20, 1};
    for (float x : {-4.0f, 4.0f}) {
        Entity* wall = Entity::Create("Wall");
        wall->transform().SetPosition({x, 4, 0});
        wall->AddComponent<BoxCollider2D>()->size = {0.5f, 10};
    }
    for (int i = 0; i < kBodies; ++i) {
        Entity* e = Entity::Create("Body");
        e->transform().SetPosition({(i % 5) * 1.1f - 2.2f + 0.1f * (i / 5), 1.0f + (i / 5) * 1.2f, 0});
        e->AddComponent<Rigidbody2D>();
        if (i % 2)
            e->AddComponent<BoxCollider2D>();
        else
            e->AddComponent<CircleCollider2D>();
    }
}

// settle: steps run before timing (0 = time the fall from the start; the scene is rebuilt every 150 steps).
void RunSteps(benchmark::State& state, void (*build)(), int settle) {
    Log::SetStdoutEnabled(false);
    build();
    for (int i = 0; i < settle; ++i) World::Get().Step(kStep);
    int stepsSinceBuild = 0;
    for (auto _ : state) {
        if (settle == 0 && stepsSinceBuild == 150) {
            state.PauseTiming();
            build();
            stepsSinceBuild = 0;
            state.ResumeTiming();
        }
        World::Get().Step(kStep);
        ++stepsSinceBuild;
    }
    state.counters["bodies"] = kBodies;
    World::Reset();
}

void BM_Step3D_Falling(benchmark::State& s) {
    RunSteps(s, Build3D, 0);
}
void BM_Step3D_Settled(benchmark::State& s) {
    RunSteps(s, Build3D, 600);
}
void BM_Step2D_Falling(benchmark::State& s) {
    RunSteps(s, Build2D, 0);
}
void BM_Step2D_Settled(benchmark::State& s) {
    RunSteps(s, Build2D, 600);
}

BENCHMARK(BM_Step3D_Falling)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Step3D_Settled)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Step2D_Falling)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Step2D_Settled)->Unit(benchmark::kMicrosecond);

// A ray cast through the falling pile (what a pointer press costs).
void BM_Raycast3D(benchmark::State& state) {
    Log::SetStdoutEnabled(false);
    Build3D();
    for (int i = 0; i < 30; ++i) World::Get().Step(kStep);
    RaycastHit hit;
    int hits = 0;
    for (auto _ : state) hits += Physics::Raycast(Ray({0, 20, 0.2f}, {0, -1, 0}), hit) ? 1 : 0;
    benchmark::DoNotOptimize(hits);
    World::Reset();
}
BENCHMARK(BM_Raycast3D)->Unit(benchmark::kMicrosecond);

// A pointer press on the world: the main camera's ray into both worlds (the falling 3D pile and a 2D pile
// beside it), nearest of the two, triggers passed through.
void BM_PointerPick(benchmark::State& state) {
    Log::SetStdoutEnabled(false);
    Build3D();
    for (int i = 0; i < kBodies; ++i) {
        Entity* e = Entity::Create("Body2D");
        e->transform().SetPosition({(i % 5) * 1.1f + 6, 1.0f + (i / 5) * 1.2f, 0});
        e->AddComponent<BoxCollider2D>()->isTrigger = i % 4 == 0;
    }
    Entity* cam = Entity::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().SetPosition({0, 6, -15});
    cam->AddComponent<Camera>();
    for (int i = 0; i < 30; ++i) World::Get().Step(kStep);
    WorldHit hit;
    int hits = 0;
    Vector3 target = cam->GetComponent<Camera>()->WorldToScreenPoint({0, 2, 0});
    for (auto _ : state) hits += PointerRaycaster::Cast({target.x, target.y}, hit) ? 1 : 0;
    state.counters["hit"] = hits > 0;  // the press lands on the pile
    World::Reset();
}
BENCHMARK(BM_PointerPick)->Unit(benchmark::kMicrosecond);

// A console reporter that also prints each step's share of a 60 Hz frame.
class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            double us = r.GetAdjustedRealTime();  // in the run's unit: microseconds
            std::printf("  %-20s %8.1f us per call = %5.2f %% of a 60 Hz frame\n", r.benchmark_name().c_str(),
                        us, 100.0 * us / kFrameMicroseconds);
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
