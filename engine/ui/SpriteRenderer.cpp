/*
 * Turns a sprite into a mesh and a material and queues them as one draw item for the camera that
 * asks. Collect first calls BuildMesh, which regenerates the geometry only when a field remembered
 * in Built has changed, then renews the private material if the shared material or the texture is
 * a different object, and last works out the model matrix. The geometry is in local units and
 * independent of the camera, so several cameras can use the same mesh. The item points to the mesh
 * and material held by this renderer.
 */
#include "engine/ui/SpriteRenderer.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Entity.h"
#include "engine/core/Fields.h"
#include "engine/render/AssetFields.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UIFields.h"

namespace engine {

ZP_COMPONENT(SpriteRenderer, "SpriteRenderer") {
    type.Base<Renderer>();
    type.Field("sprite", &SpriteRenderer::sprite);
    type.Field("color", &SpriteRenderer::color);
    type.Field("flipX", &SpriteRenderer::flipX);
    type.Field("flipY", &SpriteRenderer::flipY);
    type.Field("pixelsPerUnit", &SpriteRenderer::pixelsPerUnit);
    type.Field("pivot", &SpriteRenderer::pivot);
    type.Field("billboard", &SpriteRenderer::billboard);
    type.Field("drawMode", &SpriteRenderer::drawMode);
    type.Field("fillMethod", &SpriteRenderer::fillMethod);
    type.Field("fillOrigin", &SpriteRenderer::fillOrigin);
    type.Field("fillAmount", &SpriteRenderer::fillAmount);
    type.Field("fillClockwise", &SpriteRenderer::fillClockwise);
    type.Field("maskInteraction", &SpriteRenderer::maskInteraction);
    type.Method("SetFillAmount", &SpriteRenderer::SetFillAmount);
}

// What the mesh was last built from, so an unchanged sprite is not rebuilt, and the arrays swapped with the
// mesh's, so a changing one (an animated fill or colour) rebuilds without allocating.
struct SpriteRenderer::Built {
    const Sprite* sprite = nullptr;
    Color color{-1, -1, -1, -1};
    bool flipX = false, flipY = false;
    float pixelsPerUnit = 0;
    Vector2 pivot{-1, -1};
    DrawMode drawMode = DrawMode::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = -1;
    float fillAmount = -1;
    bool fillClockwise = false;
    // These two belong to the material check in Collect; BuildMesh neither compares nor updates
    // them.
    const Material* shared = nullptr;
    const Texture* texture = nullptr;
    // False until the first build, which forces that build whatever the fields hold.
    bool valid = false;

    std::vector<Vector3> vertices, normals;
    std::vector<Vector2> uv;
    std::vector<Color> colors;
    std::vector<uint32_t> triangles;
};

SpriteRenderer::SpriteRenderer() : mesh_(std::make_shared<Mesh>()), built_(std::make_unique<Built>()) {
    mesh_->name = "Sprite";
}
SpriteRenderer::~SpriteRenderer() = default;

Vector2 SpriteRenderer::size() const {
    // Without a sprite, or with an empty one, the shape is a unit square, so the mesh and bounds
    // keep a usable size.
    if (!sprite || sprite->size().x <= 0 || sprite->size().y <= 0) return {1, 1};
    // A value of zero or less falls back to 100. A sprite 200 pixels wide at 100 covers 2 units.
    float ppu = pixelsPerUnit > 0 ? pixelsPerUnit : 100;
    return sprite->size() / ppu;
}

FillShape SpriteRenderer::Shape() const {
    if (drawMode != DrawMode::Filled) return FillShape::Whole();
    return FillShape::Make(fillMethod, fillOrigin, fillAmount, fillClockwise);
}

const Mesh& SpriteRenderer::BuildMesh() {
    Built& b = *built_;
    // Every field that shapes the mesh must be compared here and copied below, or a change to it
    // would not show. billboard, maskInteraction and sortingOrder are left out because they affect
    // only the draw item.
    const bool same = b.valid && b.sprite == sprite.get() && b.color == color && b.flipX == flipX &&
                      b.flipY == flipY && b.pixelsPerUnit == pixelsPerUnit && b.pivot == pivot &&
                      b.drawMode == drawMode && b.fillMethod == fillMethod && b.fillOrigin == fillOrigin &&
                      b.fillAmount == fillAmount && b.fillClockwise == fillClockwise;
    if (same) return *mesh_;
    b.valid = true;
    b.sprite = sprite.get();
    b.color = color;
    b.flipX = flipX;
    b.flipY = flipY;
    b.pixelsPerUnit = pixelsPerUnit;
    b.pivot = pivot;
    b.drawMode = drawMode;
    b.fillMethod = fillMethod;
    b.fillOrigin = fillOrigin;
    b.fillAmount = fillAmount;
    b.fillClockwise = fillClockwise;

    const FillShape shape = Shape();
    const Vector2 extent = size();
    const Rect uvRect = sprite ? sprite->uv() : Rect{0, 0, 1, 1};
    // After an earlier build's swap these arrays hold old mesh data, so they are emptied before
    // refilling; clearing keeps their capacity.
    b.vertices.clear();
    b.normals.clear();
    b.uv.clear();
    b.colors.clear();
    b.triangles.clear();
    for (int i = 0; i < shape.count; ++i) {
        const Vector2 p = shape.points[i];
        // Flipping mirrors the picture, not the fill: the uv runs the other way.
        const float u = flipX ? 1 - p.x : p.x, v = flipY ? 1 - p.y : p.y;
        // Shape points run 0..1 across the sprite. With pivot 0.5 and an extent of 2, p.x 0 lands
        // at -1 and p.x 1 at 1.
        b.vertices.push_back({(p.x - pivot.x) * extent.x, (p.y - pivot.y) * extent.y, 0});
        b.normals.push_back({0, 0, -1});
        // Maps into the sprite's part of the texture. For a uvRect with x 0.5 and width 0.25, p.x
        // 0 reads 0.5, or 0.75 with flipX, while the vertex stays where it was.
        b.uv.push_back({uvRect.x + u * uvRect.width, uvRect.y + v * uvRect.height});
        b.colors.push_back(color);
    }
    // Mesh fronts are clockwise as seen, and the sprite is seen from -z with x to the right: the fan's
    // counter-clockwise triangles are written reversed.
    for (int t = 0; t < shape.triangleCount(); ++t) {
        auto [a, c, d] = shape.Triangle(t);
        b.triangles.push_back(static_cast<uint32_t>(a));
        b.triangles.push_back(static_cast<uint32_t>(d));
        b.triangles.push_back(static_cast<uint32_t>(c));
    }
    mesh_->SetSubMeshCount(1);
    // From here on the new data is in the mesh and the b arrays hold its previous contents, so
    // nothing below may read them as the current geometry.
    mesh_->SwapVertices(b.vertices);
    mesh_->SwapNormals(b.normals);
    mesh_->SwapUVs(b.uv);
    mesh_->SwapColors(b.colors);
    mesh_->SwapTriangles(b.triangles);
    return *mesh_;
}

Bounds SpriteRenderer::bounds() const {
    Vector2 s = size();
    Vector3 scale = transform().lossyScale();
    // 1.42 is the square root of 2 rounded up, which makes r half the diagonal of a square on the
    // longer side. With a centred pivot that covers any rotation, including a billboard's: a 2 by
    // 1 sprite gives r 1.42 and a box 2.84 wide.
    float r = 0.5f * std::max(std::abs(s.x * scale.x), std::abs(s.y * scale.y)) * 1.42f;
    return Bounds(transform().position(), Vector3(r * 2));
}

void SpriteRenderer::Collect(const Camera& camera, DrawList& out) {
    const Mesh& mesh = BuildMesh();
    // An empty shape queues nothing, which SpriteMask::Collect recognises by the unchanged list
    // size.
    if (mesh.GetTriangles(0).empty()) return;
    // The material: a copy of the shared one (or the sprite shader) carrying the sprite's texture.
    const Material* shared = sharedMaterial().get();
    const Texture* texture = sprite ? sprite->texture().get() : nullptr;
    Built& b = *built_;
    // The copy is kept between frames and remade only when a pointer differs. Setting the texture
    // on the shared material itself would change the other renderers that use it.
    if (!material_ || b.shared != shared || b.texture != texture) {
        if (shared) {
            material_ = std::make_shared<Material>(*shared);
        } else {
            material_ = std::make_shared<Material>("Sprite");
            material_->renderQueue = 3000;
            // Without billboard the entity can be turned away from the camera, and its back must
            // still show.
            material_->doubleSided = true;
            material_->name = "Sprite";
        }
        if (sprite) material_->SetMainTexture(sprite->texture());
        b.shared = shared;
        b.texture = texture;
    }
    Matrix4 model = transform().localToWorldMatrix();
    // The rightmost factor applies first: scale, then the camera's rotation, then the position.
    // The entity's own rotation drops out.
    if (billboard) {
        // Same place and size, turned to the camera: the sprite's -z side faces it.
        model = glm::translate(Matrix4(1.0f), transform().position()) *
                glm::mat4_cast(camera.transform().rotation()) *
                glm::scale(Matrix4(1.0f), transform().lossyScale());
    }
    const MaskUse mask = maskInteraction == SpriteMaskInteraction::VisibleInsideMask ? MaskUse::VisibleInside
                         : maskInteraction == SpriteMaskInteraction::VisibleOutsideMask
                             ? MaskUse::VisibleOutside
                             : MaskUse::None;
    // At most one item is added, and at the end of the list, because SpriteMask::Collect edits
    // out.back() afterwards.
    out.push_back({&mesh, 0, model, material_.get(), sortingOrder, false, mask});
}

}  // namespace engine
