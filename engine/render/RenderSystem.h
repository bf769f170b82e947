#pragma once
// The render module's state: enabled cameras, renderers and lights, this frame's submissions and copies, and
// the backend, made on the first drawn frame (OpenGL when a window is open, else the null twin). Hooks the
// frame's render step; World::Reset drops all of it.
#include <memory>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/DrawItem.h"
#include "engine/render/RenderBackend.h"

namespace engine {

class Camera;
class Light;
class Material;
class Mesh;
class Renderer;
class RenderTexture;
class Texture;

class RenderSystem {
public:
    static RenderSystem& Get();

    struct Submission {
        std::shared_ptr<Mesh> mesh;
        Matrix4 matrix{1.0f};
        std::shared_ptr<const Material> material;
        int layer = 0;
        Ref<Camera> camera;  // null: every camera that sees the layer
        bool anyCamera = true;
        int submesh = 0;
    };
    struct BlitRequest {
        std::shared_ptr<Texture> source;
        std::shared_ptr<RenderTexture> dest;
        std::shared_ptr<const Material> material;
    };

    std::vector<Camera*> cameras;  // enabled, in enable order
    std::vector<Renderer*> renderers;
    std::vector<Light*> lights;
    std::vector<Submission> submissions;
    std::vector<BlitRequest> blits;
    // Raised for each camera after its renderers are collected: draws that come from no Renderer (world
    // canvases) join the camera's list here.
    Event<const Camera&, DrawList&> onCollect;

    // Whether drawing requests are kept (a window may draw them); false in headless runs.
    bool accepting() const;
    RenderBackend& backend();
    // Cameras that draw this frame, sorted by depth (stable).
    std::vector<Camera*> SortedCameras() const;
    // The same into a list the caller keeps (drawing reuses one every frame).
    void SortedCameras(std::vector<Camera*>& out) const;

    template <class T>
    static void Add(std::vector<T*>& list, T* item) {
        list.push_back(item);
    }
    template <class T>
    static void Remove(std::vector<T*>& list, T* item) {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] == item) {
                list.erase(list.begin() + static_cast<long>(i));
                return;
            }
    }

private:
    RenderSystem();
    void Render();
    void Reset();
    std::unique_ptr<RenderBackend> backend_;
    const void* backendSurface_ = nullptr;
    bool warnedNoSurface_ = false;
};

}  // namespace engine
