#pragma once
// Draws the live particles of the ParticleSystem on the same entity as quads facing each camera (or lying
// flat, or stretched along their motion), sorted back to front. Without a material: a soft white spot, tinted
// by each particle's colour.
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/PlainData.h"
#include "engine/render/Renderer.h"

namespace engine {

class Mesh;
class ParticleSystem;

enum class ParticleRenderMode { Billboard = 0, Stretch = 1, HorizontalBillboard = 2 };

class ParticleSystemRenderer : public Renderer {
public:
    ParticleSystemRenderer();
    ~ParticleSystemRenderer() override;

    ParticleRenderMode renderMode = ParticleRenderMode::Billboard;
    float lengthScale = 2;  // Stretch: quad length = size x lengthScale + speed x velocityScale
    float velocityScale = 0.05f;

    // The quads for a view (world space), as the renderer would draw them.
    void BuildMesh(Vector3 cameraPosition, Quaternion cameraRotation, Mesh& out) const;

    Bounds bounds() const override;
    void Collect(const Camera& camera, DrawList& out) override;

    static std::shared_ptr<Material> DefaultMaterial();

private:
    struct Scratch;
    mutable std::unique_ptr<Scratch> scratch_;
    std::vector<std::pair<const Camera*, std::shared_ptr<Mesh>>>
        meshes_;  // one per camera: each faces its own
};

}  // namespace engine

ZP_ENUM(engine::ParticleRenderMode, "ParticleSystemRenderMode") {
    e.Value("Billboard", engine::ParticleRenderMode::Billboard);
    e.Value("Stretch", engine::ParticleRenderMode::Stretch);
    e.Value("HorizontalBillboard", engine::ParticleRenderMode::HorizontalBillboard);
}
