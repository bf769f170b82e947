/*
 * Runs the render module's part of each frame. Static initialisation creates the one RenderSystem,
 * whose constructor subscribes to the world's render and reset events. Render passes the system to
 * the current backend, which backend() replaces whenever the graphics surface changes.
 */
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
        // The surface is remembered before OpenGL is tried, so a failed set-up leaves the null
        // backend in place and isn't repeated, or logged again, every frame.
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
    SortedCameras(out);
    return out;
}

// Clearing keeps the capacity, so a list reused each frame stops allocating once large enough.
// Cameras with depths 1, 0, 0 come out as second, third, first.
void RenderSystem::SortedCameras(std::vector<Camera*>& out) const {
    out.clear();
    for (Camera* c : cameras)
        if (c->isActiveAndEnabled()) out.push_back(c);
    // Insertion sort keeps enable order among equal depths without std::stable_sort's buffer.
    for (size_t i = 1; i < out.size(); ++i)
        for (size_t j = i; j > 0 && out[j]->depth < out[j - 1]->depth; --j) std::swap(out[j], out[j - 1]);
}

void RenderSystem::Render() {
    backend().RenderFrame(*this);
}

void RenderSystem::Reset() {
    backend_.reset();
    backendSurface_ = nullptr;
    warnedNoSurface_ = false;
    // The lists hold plain pointers, which are dropped without touching the components; a later
    // Remove for one of them finds nothing and does nothing.
    cameras.clear();
    renderers.clear();
    lights.clear();
    submissions.clear();
    blits.clear();
    Canvas2D::Clear();
    RenderSettings::Reset();
}

}  // namespace engine
