#pragma once
// Draws the MeshFilter's mesh of the same entity with one material per sub-mesh.
#include "engine/render/Renderer.h"

namespace engine {

class MeshRenderer : public Renderer {
public:
    Bounds bounds() const override;
    void Collect(const Camera& camera, DrawList& out) override;
};

}  // namespace engine
