#pragma once
// A texture that cameras draw into (Camera::targetTexture) and that materials and UI images can show.
// Its content lives on the graphics card only; headless runs keep the size and draw nothing.
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/render/Texture.h"

namespace engine {

class RenderTexture final : public Texture {
public:
    RenderTexture(int width, int height, int depth = 24);

    // "RenderTextures/Canvas" names assets/RenderTextures/Canvas.json ({"width": 512, "height": 512, "depth":
    // 24}); cached, so a camera and the material that shows its picture share one texture.
    static std::shared_ptr<RenderTexture> Load(std::string_view path);

    int depth() const { return depth_; }
    // RGBA bytes, rows bottom-up; nothing when no renderer runs (headless) or it was never drawn.
    std::optional<std::vector<uint8_t>> ReadPixels() const;

private:
    int depth_;
};

}  // namespace engine
