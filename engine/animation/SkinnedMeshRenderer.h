#pragma once
// Draws a character made of rigid BodyParts as one mesh with one sub-mesh per material slot, so that the game
// treats the whole body as one renderer: material copies, the dissolve and the zombie look reach every part.
// The parts are the BodyParts below this entity (not below another body nested in it, nor on inactive
// entities); the mesh is rebuilt from their current poses at most once per drawn frame (never in headless
// runs).
#include <memory>
#include <vector>

#include "engine/animation/BodyPart.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

class SkinnedMeshRenderer : public MeshRenderer {
public:
    SkinnedMeshRenderer();
    ~SkinnedMeshRenderer() override;

    // Parts drawn now (active ones).
    size_t partCount();
    // The combined mesh in this entity's local space, as posed now.
    const Mesh& BakeMesh();

    Bounds bounds() const override;
    void Collect(const Camera& camera, DrawList& out) override;

private:
    struct Scratch;
    void Visit(Entity& e, const Matrix4& toRoot, Scratch& s, bool root);

    std::shared_ptr<Mesh> baked_;
    std::unique_ptr<Scratch> scratch_;
    int64_t bakedFrame_ = -1;
    size_t lastVertexCount_ = 0;
    size_t lastPartCount_ = 0;
};

}  // namespace engine
