#include "engine/render/RenderSystem.h"

#include <algorithm>

#include "engine/core/Backends.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/GraphicsSurface.h"
#include "engine/render/Camera.h"
#include "engine/render/Canvas2D.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/render/RenderSettings.h"

namespace engine {
namespace {
// Hooks the frame loop as soon as the program starts, so a window can draw without anyone asking.
[[maybe_unused]] const bool hooked = (RenderSystem::Get(), true);
}  // namespace

RenderSystem& RenderSystem::Get() {
    static RenderSystem* system = new RenderSystem();  // never destroyed: components may unregister at exit
    return *system;
}

RenderSystem::RenderSystem() {
    World::Get().onRender.Add([this] { Render(); });
    World::Get().onReset.Add([this] { Reset(); });
}

bool RenderSystem::accepting() const {
    return !Backends::headless;
}

RenderBackend& RenderSystem::backend() {
    GraphicsSurface* surface = Backends::headless ? nullptr : GraphicsSurface::Current();
    if (!backend_ || surface != backendSurface_) {
        backend_.reset();
        backendSurface_ = surface;
        if (surface) {
            auto gl = std::make_unique<GLRenderer>(*surface);
            if (gl->ok())
                backend_ = std::move(gl);
            else
                Log::Error("Renderer: OpenGL set-up failed, nothing will be drawn");
        }
        if (!backend_) backend_ = std::make_unique<NullRenderBackend>();
    }
    return *backend_;
}

std::vector<Camera*> RenderSystem::SortedCameras() const {
    std::vector<Camera*> out;
    for (Camera* c : cameras)
        if (c->isActiveAndEnabled()) out.push_back(c);
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return out;
}

void RenderSystem::Render() {
    backend().RenderFrame(*this);
}

void RenderSystem::Reset() {
    backend_.reset();
    backendSurface_ = nullptr;
    warnedNoSurface_ = false;
    cameras.clear();
    renderers.clear();
    lights.clear();
    submissions.clear();
    blits.clear();
    Canvas2D::Clear();
    RenderSettings::Reset();
}

}  // namespace engine
