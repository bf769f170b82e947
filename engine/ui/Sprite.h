#pragma once
// A picture for an Image: a texture, or a rectangle of one (an atlas cell), in texture pixels from the
// bottom-left. Data names one by texture path ("Textures/Logo") or as {"texture": "Textures/Atlas", "rect":
// [x, y, w, h]}.
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Math.h"

namespace engine {

class Texture;

class Sprite {
public:
    // The whole texture at a path ("Textures/Logo", "Builtin/White"); cached. Null with an error line when
    // missing.
    static std::shared_ptr<Sprite> Load(std::string_view path);
    // A rectangle of a texture (pixels, y up); it is clamped to the texture.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, Rect pixelRect,
                                          std::string name = "");
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture);

    std::string name;
    const std::shared_ptr<Texture>& texture() const { return texture_; }
    Rect rect() const { return rect_; }  // pixels
    Rect uv() const;                     // texture coordinates, v up
    Vector2 size() const { return {rect_.width, rect_.height}; }

private:
    std::shared_ptr<Texture> texture_;
    Rect rect_;
};

}  // namespace engine
