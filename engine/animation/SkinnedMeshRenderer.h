#pragma once
// Draws a character made of rigid BodyParts as one mesh with one sub-mesh per material slot, so that the game
// treats the whole body as one renderer: material copies, the dissolve and the zombie look reach every part.
// The mesh is rebuilt from the parts' current poses at most once per drawn frame (never in headless runs).
#include <memory>
#include <vector>

#include "engine/animation/BodyPart.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

class SkinnedMeshRenderer : public MeshRenderer {
public:
    SkinnedMeshRenderer();
    ~SkinnedMeshRenderer() override;

    // Finds the parts below this entity again (after parts were added or removed).
    void RefreshParts();
    size_t partCount();
    // The combined mesh in this entity's local space, as posed now.
    const Mesh& BakeMesh();

    Bounds bounds() const override;
    void Collect(const Camera& camera, DrawList& out) override;

private:
    std::vector<Ref<BodyPart>> parts_;
    bool found_ = false;
    std::shared_ptr<Mesh> baked_;
    int64_t bakedFrame_ = -1;
};

}  // namespace engine
