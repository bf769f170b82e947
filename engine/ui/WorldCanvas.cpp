// Drawing of world-space canvases: the widgets submit through Canvas2D as on screen, a capture turns the
// quads and glyphs into one mesh in canvas units, and the canvas adds that mesh to each camera's draws.
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Entity.h"
#include "engine/core/Ray.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Canvas2D.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/WorldCanvasMesh.h"
#include "engine/ui/WorldRaycaster.h"

namespace engine {
namespace {

// Appends the vertices of every draw to shared arrays and their indices to the triangle list of
// the current batch. Indices count from the start of the whole mesh, not of the sub-mesh.
class MeshCapture final : public Canvas2D::Capture {
public:
    explicit MeshCapture(WorldCanvasMesh& m) : m_(m) {}

    void Quad(const QuadDraw& q) override {
        std::shared_ptr<Texture> texture = q.texture;
        // Resolved before batching, so a quad that names the material's main texture and one that
        // leaves it out can share a batch.
        if (!texture && q.material) texture = q.material->mainTexture();
        Add(q.rect, q.uv, q.color, texture, q.material, q.clip);
    }

    void Text(std::string_view utf8, const TextDraw& t) override {
        text_.assign(utf8);
        // Glyphs carry their font page as texture and no material, so text that spans two pages is
        // split wherever the page changes.
        TextLayoutCache::ForEachGlyph(
            m_.layouts.LayoutFor(text_, t), t,
            [&](const Rect& r, const Rect& uv, Color c, const std::shared_ptr<Texture2D>& page) {
                Add(r, uv, c, page, nullptr, t.clip);
            });
    }

    // Batches in use by this capture. The vectors may be longer, with leftovers of an earlier
    // build, so the current batch is at batches - 1 and not at back().
    size_t batches = 0;

    // Points are fractions of the rectangle, and centre is the index of the point that all
    // triangles share. True means the shape is dealt with, even if nothing shows; false makes the
    // caller draw rectangles instead.
    bool Fan(const QuadDraw& q, std::span<const Vector2> points, int centre) override {
        const Rect& r = q.rect;
        if (points.size() < 3 || r.width <= 0 || r.height <= 0) return true;  // nothing shows
        // Clipping a polygon is left to the rectangles the caller falls back to; a fill inside its mask
        // (the usual case) goes whole.
        if (q.clip && RectMask2D::Intersect(r, *q.clip) != r) return false;
        std::shared_ptr<Texture> texture = q.texture;
        if (!texture && q.material) texture = q.material->mainTexture();
        Batch(texture, q.material);
        const uint32_t base = static_cast<uint32_t>(m_.vertices.size());
        for (const Vector2& p : points) {
            m_.vertices.push_back({r.x + p.x * r.width, r.y + p.y * r.height, 0});
            m_.normals.push_back({0, 0, -1});
            m_.uv.push_back({q.uv.x + p.x * q.uv.width, q.uv.y + p.y * q.uv.height});
            m_.colors.push_back(q.color);
        }
        // The fan's counter-clockwise triangles, reversed: mesh fronts are clockwise as seen from -z.
        const uint32_t n = static_cast<uint32_t>(points.size()), apex = static_cast<uint32_t>(centre);
        // Gives n - 2 triangles, wrapping round the outline from the apex. With 4 points and apex
        // 0 they are (0, 2, 1) and (0, 3, 2). The test is written i + 2 < n so that the unsigned
        // count is never subtracted from.
        for (uint32_t i = 0; i + 2 < n; ++i) {
            uint32_t a = (apex + 1 + i) % n, b = (apex + 2 + i) % n;
            for (uint32_t k : {apex, b, a}) m_.triangles[batches - 1].push_back(base + k);
        }
        return true;
    }

private:
    // Starts a new batch unless the last one has this texture and material.
    void Batch(const std::shared_ptr<Texture>& texture, const std::shared_ptr<Material>& material) {
        // Only the last batch is compared, since joining an earlier one would change the drawing
        // order: textures A, B, A give three batches.
        if (batches == 0 || m_.batches[batches - 1].texture != texture.get() ||
            m_.batches[batches - 1].material != material.get()) {
            if (batches == m_.batches.size()) m_.batches.emplace_back();
            if (batches == m_.triangles.size()) m_.triangles.emplace_back();
            m_.triangles[batches].clear();
            // The batch holds raw pointers; the slot that MaterialFor keeps in m_.materials owns
            // the texture, the source and the drawn material behind them.
            m_.batches[batches] = {texture.get(), material.get(), MaterialFor(texture, material)};
            ++batches;
        }
    }

    // One batch per run of the same texture and material: its material carries the texture.
    void Add(Rect r, Rect uv, Color c, const std::shared_ptr<Texture>& texture,
             const std::shared_ptr<Material>& material, const std::optional<Rect>& clip) {
        if (clip) {  // masks clip on the CPU: the quads are axis-aligned in canvas units
            Rect k = RectMask2D::Intersect(r, *clip);
            if (k.width <= 0 || k.height <= 0 || r.width <= 0 || r.height <= 0) return;
            // The texture rectangle shrinks in proportion to the quad. A quad from x 0 to 100 with
            // uv 0 to 1, clipped to 25 to 75, keeps uv 0.25 to 0.75. The size test above also
            // guards these divisions.
            Rect u{uv.x + (k.x - r.x) / r.width * uv.width, uv.y + (k.y - r.y) / r.height * uv.height,
                   uv.width * k.width / r.width, uv.height * k.height / r.height};
            r = k;
            uv = u;
        }
        if (r.width <= 0 || r.height <= 0) return;
        Batch(texture, material);
        const uint32_t base = static_cast<uint32_t>(m_.vertices.size());
        const Vector2 corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (const Vector2& k : corners) {
            m_.vertices.push_back({r.x + k.x * r.width, r.y + k.y * r.height, 0});
            m_.normals.push_back({0, 0, -1});
            m_.uv.push_back({uv.x + k.x * uv.width, uv.y + k.y * uv.height});
            m_.colors.push_back(c);
        }
        // Seen from -z with x to the right, mesh fronts clockwise: (0, 3, 2), (0, 2, 1).
        for (uint32_t i : {0u, 3u, 2u, 0u, 2u, 1u}) m_.triangles[batches - 1].push_back(base + i);
    }

    // Finds or makes the drawing material for this pair of texture and source. It works on a copy
    // because the texture and queue set here must not change the widget's own material.
    const Material* MaterialFor(const std::shared_ptr<Texture>& texture,
                                const std::shared_ptr<Material>& source) {
        for (auto& slot : m_.materials)
            if (slot.texture == texture && slot.source == source) return slot.drawn.get();
        std::shared_ptr<Material> drawn;
        if (source) {
            drawn = std::make_shared<Material>(*source);
            // Raises a lower queue to 3000 and leaves a higher one alone: 2000 becomes 3000, 3100
            // stays.
            drawn->renderQueue = std::max(drawn->renderQueue, 3000);
        } else {
            drawn = std::make_shared<Material>("Sprite");
            drawn->renderQueue = 3000;
            drawn->name = "WorldCanvas";
        }
        drawn->doubleSided = true;
        if (texture) drawn->SetMainTexture(texture);
        m_.materials.push_back({texture, source, drawn});
        return drawn.get();
    }

    WorldCanvasMesh& m_;
    std::string text_;
};

}  // namespace

// Created on first use, by drawing or by a ray cast, whichever comes first.
WorldCanvasMesh& Canvas::WorldMesh() {
    if (!world_) {
        world_ = std::make_unique<WorldCanvasMesh>();
        world_->mesh = std::make_shared<Mesh>();
        world_->mesh->name = "WorldCanvas";
    }
    return *world_;
}

// Rebuilds the mesh at most once per frame, so further cameras in the same frame get the finished
// one.
const WorldCanvasMesh& Canvas::BuildWorldMesh() {
    WorldCanvasMesh& m = WorldMesh();
    if (m.builtFrame == Time::frameCount) return m;
    m.builtFrame = Time::frameCount;
    m.layouts.NextFrame();
    m.vertices.clear();
    m.normals.clear();
    m.uv.clear();
    m.colors.clear();
    UIDrawList::BuildCanvasInto(*this, m.list);
    MeshCapture capture(m);
    // From here until the capture is reset, what the widgets submit to Canvas2D lands in this mesh
    // instead of on the screen.
    Canvas2D::SetCapture(&capture);
    for (const UIDrawItem& item : m.list.items) {
        GraphicDrawContext context;
        context.screenRect = item.canvasRect;
        // One pixel per unit keeps the widgets' output in canvas units; the model matrix does the
        // scaling.
        context.pixelsPerUnit = 1;
        context.color = item.graphic->EffectiveColor(item.groupAlpha);
        context.clip = item.clip;
        context.order = item.order;
        if (context.color.a <= 0) continue;
        item.graphic->Draw(context);
    }
    Canvas2D::SetCapture(nullptr);
    // Drops batches left from a longer earlier build, so that the list matches the sub-meshes one
    // to one.
    m.batches.resize(capture.batches);
    Mesh& mesh = *m.mesh;
    mesh.SetSubMeshCount(static_cast<int>(std::max<size_t>(1, capture.batches)));
    // The next build clears these arrays before filling them, so it does not matter what the swap
    // leaves in them.
    mesh.SwapVertices(m.vertices);
    mesh.SwapNormals(m.normals);
    mesh.SwapUVs(m.uv);
    mesh.SwapColors(m.colors);
    for (size_t i = 0; i < capture.batches; ++i) mesh.SwapTriangles(m.triangles[i], static_cast<int>(i));
    // The mesh keeps one sub-mesh even when nothing was drawn, and it must be given an empty list
    // or it would hold on to old triangles.
    if (capture.batches == 0) {
        std::vector<uint32_t>& none = m.triangles.empty() ? m.triangles.emplace_back() : m.triangles[0];
        none.clear();
        mesh.SwapTriangles(none, 0);
    }
    return m;
}

void Canvas::CollectWorld(const Camera& camera, DrawList& out) {
    const WorldCanvasMesh& m = BuildWorldMesh();
    if (m.batches.empty()) return;
    // Worked out per camera, since a canvas that faces the camera has a different matrix for each,
    // while the mesh is shared.
    const Matrix4 model = WorldMatrix(camera);
    for (size_t i = 0; i < m.batches.size(); ++i)
        out.push_back(
            {m.mesh.get(), static_cast<int>(i), model, m.batches[i].drawMaterial, sortingOrder, false});
}

// Drawing and ray casts both use this matrix, so a widget is hit where it is seen. When facing the
// camera, the canvas takes the camera's rotation but keeps its own position and scale.
Matrix4 Canvas::WorldMatrix(const Camera& camera) const {
    if (!faceCamera) return transform().localToWorldMatrix();
    return glm::translate(Matrix4(1.0f), transform().position()) *
           glm::mat4_cast(camera.transform().rotation()) *
           glm::scale(Matrix4(1.0f), transform().lossyScale());
}

// Meets the ray with the canvas plane, brings the point into canvas units and tests the widgets
// there. The hit is written only on success.
bool Canvas::RaycastWorld(const Camera& camera, const Ray& ray, float maxDistance, WorldHit& hit) {
    const Matrix4 model = WorldMatrix(camera);
    // Column 3 is the pivot's world position; columns 0 and 1 are the canvas's x and y axes, whose
    // cross product is the plane's normal.
    const Vector3 origin(model[3]);
    Vector3 normal = glm::cross(Vector3(model[0]), Vector3(model[1]));
    if (glm::length(normal) < 1e-12f) return false;  // scaled flat: no plane to meet
    normal = glm::normalize(normal);
    const float facing = glm::dot(ray.direction, normal);
    if (std::abs(facing) < 1e-6f) return false;  // the ray runs along the plane
    // With the plane at z 5, normal (0, 0, 1) and a ray from the origin along +z, this is 5 / 1 =
    // 5. A negative result means the plane lies behind the ray.
    const float distance = glm::dot(origin - ray.origin, normal) / facing;
    if (distance < 0 || distance > maxDistance) return false;
    const Vector3 point = ray.GetPoint(distance);
    const Vector2 local(glm::inverse(model) * Vector4(point, 1));

    // As on a screen canvas, the last drawn widget under the point takes it.
    UIDrawList& list = WorldMesh().hitList;
    // Built anew for each cast and kept apart from the drawing list, so it does not depend on this
    // frame's mesh having been built.
    UIDrawList::BuildCanvasInto(*this, list);
    for (size_t i = list.items.size(); i-- > 0;) {
        const UIDrawItem& item = list.items[i];
        Graphic* g = item.graphic;
        if (!g->raycastTarget || !item.blocksRaycasts) continue;
        const Rect& r = item.canvasRect;
        if (r.width <= 0 || r.height <= 0 || !r.Contains(local) || (item.clip && !item.clip->Contains(local)))
            continue;
        // Passes the point as a fraction of the rectangle: x 25 in one that starts at -50 and is
        // 100 wide gives 0.75.
        if (!g->HitsNormalized({(local.x - r.x) / r.width, (local.y - r.y) / r.height})) continue;
        hit.entity = &g->entity();
        hit.point = point;
        // Turned to point back against the ray, whichever side of the canvas was hit.
        hit.normal = facing < 0 ? normal : -normal;
        hit.distance = distance;
        return true;
    }
    return false;
}

}  // namespace engine
