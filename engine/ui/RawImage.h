#pragma once
// Shows a texture as it is: a picture downloaded at run time, or a camera's render texture. uvRect picks the
// part of the texture shown; the material (if any) draws it, so a material's "_Texture_ST" can scroll through
// the cells of a sprite sheet.
#include <memory>

#include "engine/ui/Graphic.h"

namespace engine {

class Texture;

class RawImage : public Graphic {
public:
    std::shared_ptr<Texture> texture;  // null: the material's main texture, else plain colour
    Rect uvRect{0, 0, 1, 1};

    void Draw(const GraphicDrawContext& context) const override;
};

}  // namespace engine
