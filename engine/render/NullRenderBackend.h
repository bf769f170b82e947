#pragma once
// The renderer of headless runs: draws nothing and drops each frame's requests, deterministically.
#include "engine/render/RenderBackend.h"

namespace engine {

class NullRenderBackend final : public RenderBackend {
public:
    void RenderFrame(RenderSystem& system) override;
    bool drawing() const override { return false; }
    std::optional<std::vector<uint8_t>> ReadPixels(const RenderTexture&) override { return std::nullopt; }
    std::optional<std::vector<uint8_t>> ReadFrame(int&, int&) override { return std::nullopt; }
};

}  // namespace engine
