#pragma once
// The drawing device behind the render module: OpenGL with a window (GLRenderer), or the null twin of
// headless runs (NullRenderBackend).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class RenderSystem;
class RenderTexture;

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    // Draws the frame: copies, cameras, the 2D canvas, then presents.
    virtual void RenderFrame(RenderSystem& system) = 0;
    virtual bool drawing() const = 0;
    virtual std::optional<std::vector<uint8_t>> ReadPixels(const RenderTexture& texture) = 0;
    // RGBA bytes of the last frame, rows top-down, with its size; nothing when nothing was drawn.
    virtual std::optional<std::vector<uint8_t>> ReadFrame(int& width, int& height) = 0;
};

}  // namespace engine
