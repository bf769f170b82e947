#pragma once
// A sprite in the world: a sign over a character, a progress ring under a portal. It lies in the entity's
// xy plane, `pixelsPerUnit` sprite pixels to a world unit, with `pivot` (0..1 of the sprite) at the entity;
// `billboard` turns it to face the camera that draws it. Filled sprites show fillAmount of themselves, as
// Image does (bars and radial sweeps, FillShape). Drawn as a transparent, double-sided quad (or fan) of the
// 3D pass, sorted by sortingOrder then distance. With maskInteraction it shows only inside (or only outside)
// the shapes of the SpriteMasks its camera draws (engine/ui/SpriteMask.h).
//
//   {"type": "SpriteRenderer", "sprite": "Textures/Ring", "color": "#6ad16a", "billboard": true,
//    "drawMode": "Filled", "fillMethod": "Radial360", "fillOrigin": 2, "fillAmount": 0.25, "sortingOrder": 2}
#include <memory>

#include "engine/core/PlainData.h"
#include "engine/render/Renderer.h"
#include "engine/ui/FillShape.h"

namespace engine {

class Mesh;
class Sprite;

enum class SpriteMaskInteraction : int32_t { None = 0, VisibleInsideMask = 1, VisibleOutsideMask = 2 };

class SpriteRenderer : public Renderer {
public:
    enum class DrawMode : int32_t { Simple = 0, Filled = 3 };

    SpriteRenderer();
    ~SpriteRenderer() override;

    std::shared_ptr<Sprite> sprite;  // null: a plain square of `color`, one unit wide
    Color color = Color::White();
    bool flipX = false, flipY = false;
    float pixelsPerUnit = 100;
    Vector2 pivot{0.5f, 0.5f};
    bool billboard = false;
    DrawMode drawMode = DrawMode::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    float fillAmount = 1;
    bool fillClockwise = true;
    SpriteMaskInteraction maskInteraction = SpriteMaskInteraction::None;

    // World units covered by the (unfilled) sprite, before the entity's scale.
    Vector2 size() const;
    void SetSprite(std::shared_ptr<Sprite> s) { sprite = std::move(s); }
    void SetColor(Color c) { color = c; }
    void SetFillAmount(float amount) { fillAmount = amount; }

    // The shape drawn now (in local units) and the mesh it becomes: tests look at both.
    FillShape Shape() const;
    const Mesh& BuildMesh();

    Bounds bounds() const override;
    void Collect(const Camera& camera, DrawList& out) override;

private:
    struct Built;
    std::shared_ptr<Mesh> mesh_;
    std::shared_ptr<Material> material_;  // this renderer's material with the sprite's texture
    std::unique_ptr<Built> built_;
};

}  // namespace engine

ZP_ENUM(engine::SpriteRenderer::DrawMode, "SpriteDrawMode") {
    e.Value("Simple", engine::SpriteRenderer::DrawMode::Simple);
    e.Value("Filled", engine::SpriteRenderer::DrawMode::Filled);
}
ZP_ENUM(engine::SpriteMaskInteraction, "SpriteMaskInteraction") {
    e.Value("None", engine::SpriteMaskInteraction::None);
    e.Value("VisibleInsideMask", engine::SpriteMaskInteraction::VisibleInsideMask);
    e.Value("VisibleOutsideMask", engine::SpriteMaskInteraction::VisibleOutsideMask);
}
