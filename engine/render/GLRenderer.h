#pragma once
// The OpenGL 3.3 backend: draws each camera's renderers and this frame's submissions (opaque batched and
// instanced, then flat shadows, then transparent back to front), the 2D canvas on top, into an off-screen
// frame that is copied to the window and kept for screenshots.
#include <cstddef>
#include <memory>

#include "engine/render/RenderBackend.h"

namespace engine {

class GraphicsSurface;

class GLRenderer final : public RenderBackend {
public:
    explicit GLRenderer(GraphicsSurface& surface);
    ~GLRenderer() override;

    bool ok() const;
    void RenderFrame(RenderSystem& system) override;
    bool drawing() const override { return true; }
    std::optional<std::vector<uint8_t>> ReadPixels(const RenderTexture& texture) override;
    std::optional<std::vector<uint8_t>> ReadFrame(int& width, int& height) override;

    // GL objects made for meshes, textures and render targets that are still held (by their assets, or for
    // the frame itself): each goes with the asset that owns it.
    struct ObjectCounts {
        size_t meshes = 0, textures = 0, targets = 0;
        bool operator==(const ObjectCounts&) const = default;
    };
    static ObjectCounts LiveObjects();
    // Laid-out texts kept for the next frames (entries unused for two seconds go).
    size_t cachedTextLayouts() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
