// Cost of drawing a frame at 540 x 1170 on this machine's OpenGL (Mesa llvmpipe, off-screen window): a level
// of 200 simple characters (capsule body, sphere head, box limbs, a shadow each) seen from a raised camera.
//   SDL_VIDEODRIVER=offscreen build/bench/render/engine_render_bench
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>

#include "engine/core/Backends.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Canvas2D.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture2D.h"

using namespace engine;

namespace {

constexpr int kCharacters = 200;

// Adds one mesh as a child of the character, with position and scale in the character's space, so
// it follows the parent's placement and turn. It has no rotation parameter; a caller that needs
// one sets it on the returned renderer.
MeshRenderer* Part(Entity* parent, PrimitiveType type, Vector3 pos, Vector3 scale,
                   std::shared_ptr<Material> m, bool planarShadow) {
    Entity* e = Entity::Create("Part", parent);
    e->transform().localPosition = pos;
    e->transform().localScale = scale;
    e->AddComponent<MeshFilter>()->sharedMesh = Primitives::Shared(type);
    auto* r = e->AddComponent<MeshRenderer>();
    r->SetSharedMaterial(std::move(m));
    r->castShadows = planarShadow;
    return r;
}

// ownMaterials: every character asks for its own copies (as dissolving or recoloured characters do), so state
// changes between all draws. planarShadows: each part is drawn again flattened on the ground, instead of one
// soft blob under each character.
void BuildLevel(bool ownMaterials, bool planarShadows) {
    // Clears what an earlier benchmark left, so that levels do not pile up from one case to the
    // next.
    World::Reset();
    World::Get().scenes().CreateScene("Bench");
    Entity* cam = Entity::Create("Camera");
    cam->tag = "MainCamera";
    cam->transform().SetPosition({0, 22, -26});
    cam->transform().LookAt({0, 0, 2});
    cam->AddComponent<Camera>()->fieldOfView = 50;
    auto ground = std::make_shared<Material>("Lit");
    ground->SetColor({0.45f, 0.6f, 0.35f, 1});
    Entity* g = Entity::Create("Ground");
    g->transform().localScale = {4, 1, 4};
    g->AddComponent<MeshFilter>()->sharedMesh = Primitives::Shared(PrimitiveType::Plane);
    g->AddComponent<MeshRenderer>()->SetSharedMaterial(ground);
    // Four materials serve all the characters: the body takes look i % 4 and the skin look 3, so
    // in every fourth character body and skin are the same.
    std::shared_ptr<Material> looks[4];
    const Color colours[4] = {
        {0.55f, 0.75f, 0.4f, 1}, {0.9f, 0.3f, 0.3f, 1}, {0.3f, 0.5f, 0.9f, 1}, {0.9f, 0.8f, 0.6f, 1}};
    for (int i = 0; i < 4; ++i) {
        looks[i] = std::make_shared<Material>("Lit");
        looks[i]->SetColor(colours[i]);
    }
    auto blob = std::make_shared<Material>("Sprite");
    blob->SetMainTexture(Texture2D::Builtin("BlobShadow"));
    blob->SetColor({0, 0, 0, 0.45f});
    blob->renderQueue = 3000;
    for (int i = 0; i < kCharacters; ++i) {
        Entity* c = Entity::Create("Character");
        // A grid of 20 columns by 10 rows, x from -19 to 19 and z from -10 to 11.6. Character 57
        // is in column 17, row 2, at x = 15, z = -5.2.
        c->transform().SetPosition({(i % 20) * 2.0f - 19, 0, (i / 20) * 2.4f - 10});
        c->transform().SetEulerAngles({0, i * 37.0f, 0});
        auto body = looks[i % 4], skin = looks[3];
        const bool p = planarShadows;
        Part(c, PrimitiveType::Capsule, {0, 1.1f, 0}, {0.6f, 0.45f, 0.45f}, body, p);
        Part(c, PrimitiveType::Sphere, {0, 1.85f, 0}, {0.45f, 0.45f, 0.45f}, skin, p);
        Part(c, PrimitiveType::Cube, {-0.4f, 1.1f, 0}, {0.15f, 0.6f, 0.15f}, skin, p);
        Part(c, PrimitiveType::Cube, {0.4f, 1.1f, 0}, {0.15f, 0.6f, 0.15f}, skin, p);
        Part(c, PrimitiveType::Cube, {-0.15f, 0.35f, 0}, {0.18f, 0.7f, 0.18f}, body, p);
        Part(c, PrimitiveType::Cube, {0.15f, 0.35f, 0}, {0.18f, 0.7f, 0.18f}, body, p);
        if (!p) {
            // Adds a seventh renderer per character, 1400 in all against 1200 with planar shadows.
            // The small height keeps the blob from fighting the ground for depth.
            MeshRenderer* shadow = Part(c, PrimitiveType::Quad, {0, 0.02f, 0}, {1.2f, 1.2f, 1}, blob, false);
            shadow->transform().localRotation = math::Euler({90, 0, 0});
        }
        // material() is called for its side effect and the result is dropped. This has to follow
        // the Part calls, since it reaches only children that already exist; the blob is included,
        // the ground is not.
        if (ownMaterials)
            for (auto* r : c->GetComponentsInChildren<MeshRenderer>()) r->material();
    }
}

// One whole frame, update and drawing. The fixed 1/60 s step advances the game equally however
// long the frame takes.
void Frame() {
    World::Get().Step(1.0f / 60);
    // Without a GL context there is nothing to wait for, so headless runs skip the call.
    if (!Backends::headless) glFinish();  // count the drawing itself, not just handing it over
}

// Call before the first Frame(), which is when the window is opened. The 0 passed to setenv keeps
// a video driver already chosen in the environment.
void SetBackends(bool headless) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Log::SetStdoutEnabled(false);
    Backends::headless = headless;
    Backends::hidden = true;
}

// The three arguments are the switches named in ArgNames below, each 0 or 1.
void BM_Frame200Characters(benchmark::State& state) {
    const bool headless = state.range(0) == 0;
    const bool own = state.range(1) == 1;
    const bool planar = state.range(2) == 1;
    SetBackends(headless);
    BuildLevel(own, planar);
    for (int i = 0; i < 5; ++i) Frame();  // window, shaders and uploads happen on the first frames
    // Can be asked only after the warm-up, since the window does not exist before it.
    if (!headless && !RenderSystem::Get().backend().drawing()) {
        state.SkipWithError("no OpenGL: run with SDL_VIDEODRIVER=offscreen");
        return;
    }
    for (auto _ : state) Frame();
    // A rate counter is divided by the elapsed time: 120 frames in 2 s show as 60 fps.
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(std::string(headless ? "headless (no drawing)" : "OpenGL 540x1170") +
                   (own ? ", own material per part" : ", shared materials") +
                   (planar ? ", flat projected shadows" : ", blob shadows"));
    World::Reset();
}
// The second case is the base: the first drops the drawing from it, and the third and fourth each
// turn on one more switch, so each difference shows the cost of one thing. Real time is used
// because llvmpipe rasterizes on worker threads, which the main thread's CPU time leaves out.
BENCHMARK(BM_Frame200Characters)
    ->Args({0, 0, 0})
    ->Args({1, 0, 0})
    ->Args({1, 1, 0})
    ->Args({1, 0, 1})
    ->ArgNames({"gl", "ownMaterials", "planarShadows"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

// The UI on top: 40 text runs and 40 panels a frame through the 2D canvas.
void BM_CanvasTextAndPanels(benchmark::State& state) {
    SetBackends(false);
    World::Reset();
    World::Get().scenes().CreateScene("Bench");
    // The scene holds nothing but a camera, so the canvas accounts for most of what is drawn.
    Entity* cam = Entity::Create("Camera");
    cam->AddComponent<Camera>();
    // The handler is added once and draws during each Frame(). It must be removed on both ways
    // out, or it could go on drawing in whatever runs next.
    auto token = Canvas2D::onDraw().Add([] {
        for (int i = 0; i < 40; ++i) {
            // Two columns of 20 rows that just fit 540 x 1170: the last panel, i = 39, starts at
            // (280, 1055) and ends at (530, 1105).
            Rect r{10.0f + (i % 2) * 270, 10.0f + (i / 2) * 55, 250, 50};
            Canvas2D::DrawQuad({.rect = r, .color = {0, 0, 0, 0.5f}});
            // The number makes 40 different strings, the same ones each frame, and the accented
            // letters take the text beyond ASCII.
            Canvas2D::DrawText("Level " + std::to_string(i) + " · Màn chơi",
                               {.rect = r, .size = 22, .alignY = 0.5f});
        }
    });
    for (int i = 0; i < 5; ++i) Frame();
    if (!RenderSystem::Get().backend().drawing()) {
        state.SkipWithError("no OpenGL: run with SDL_VIDEODRIVER=offscreen");
        Canvas2D::onDraw().Remove(token);
        return;
    }
    for (auto _ : state) Frame();
    Canvas2D::onDraw().Remove(token);
    World::Reset();
}
BENCHMARK(BM_CanvasTextAndPanels)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

}  // namespace

// Supplies main, which reads the --benchmark_ flags and runs what the BENCHMARK lines registered.
BENCHMARK_MAIN();
