#pragma once
// A sprite's shape used as a stencil: nothing of it is drawn, but SpriteRenderers with maskInteraction
// VisibleInsideMask show only where a mask of their camera covers them (VisibleOutsideMask: only where none
// does). The shape is the sprite's texels at or above alphaCutoff, placed like a SpriteRenderer's (size,
// pivot, fill, billboard), so a half-disc mask turned about z uncovers an arc of a ring. Masks mark the
// stencil before any masked sprite of the camera is drawn, whatever their sortingOrder, and they do not hide
// behind each other: every mask of a camera counts for every masked sprite it draws (masked sprites draw
// with the transparent ones, as the sprite material does).
//
// A SpriteMask is a SpriteRenderer that draws no colour (GetComponent<SpriteRenderer> finds it too). A half
// disc is the built-in disc filled halfway:
//
//   {"name": "MaskUpper", "components": [{"type": "SpriteMask", "sprite": "Builtin/Disc",
//       "drawMode": "Filled", "fillMethod": "Horizontal", "fillAmount": 0.5, "alphaCutoff": 0.2}]},
//   {"name": "Ring", "components": [{"type": "SpriteRenderer", "sprite": "Builtin/Ring",
//                                    "maskInteraction": "VisibleInsideMask"}]}
#include "engine/ui/SpriteRenderer.h"

namespace engine {

class SpriteMask final : public SpriteRenderer {
public:
    float alphaCutoff = 0.2f;

    void Collect(const Camera& camera, DrawList& out) override;
};

}  // namespace engine
