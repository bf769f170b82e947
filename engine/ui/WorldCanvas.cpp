// Drawing of world-space canvases: the widgets submit through Canvas2D as on screen, a capture turns the
// quads and glyphs into one mesh in canvas units, and the canvas adds that mesh to each camera's draws.
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Entity.h"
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

namespace engine {
namespace {

class MeshCapture final : public Canvas2D::Capture {
public:
    explicit MeshCapture(WorldCanvasMesh& m) : m_(m) {}

    void Quad(const QuadDraw& q) override {
        std::shared_ptr<Texture> texture = q.texture;
        if (!texture && q.material) texture = q.material->mainTexture();
        Add(q.rect, q.uv, q.color, texture, q.material, q.clip);
    }

    void Text(std::string_view utf8, const TextDraw& t) override {
        text_.assign(utf8);
        TextLayoutCache::ForEachGlyph(
            m_.layouts.LayoutFor(text_, t), t,
            [&](const Rect& r, const Rect& uv, Color c, const std::shared_ptr<Texture2D>& page) {
                Add(r, uv, c, page, nullptr, t.clip);
            });
    }

    size_t batches = 0;

private:
    // One batch per run of the same texture and material: its material carries the texture.
    void Add(Rect r, Rect uv, Color c, const std::shared_ptr<Texture>& texture,
             const std::shared_ptr<Material>& material, const std::optional<Rect>& clip) {
        if (clip) {  // masks clip on the CPU: the quads are axis-aligned in canvas units
            Rect k = RectMask2D::Intersect(r, *clip);
            if (k.width <= 0 || k.height <= 0 || r.width <= 0 || r.height <= 0) return;
            Rect u{uv.x + (k.x - r.x) / r.width * uv.width, uv.y + (k.y - r.y) / r.height * uv.height,
                   uv.width * k.width / r.width, uv.height * k.height / r.height};
            r = k;
            uv = u;
        }
        if (r.width <= 0 || r.height <= 0) return;
        if (batches == 0 || m_.batches[batches - 1].texture != texture.get() ||
            m_.batches[batches - 1].material != material.get()) {
            if (batches == m_.batches.size()) m_.batches.emplace_back();
            if (batches == m_.triangles.size()) m_.triangles.emplace_back();
            m_.triangles[batches].clear();
            m_.batches[batches] = {texture.get(), material.get(), MaterialFor(texture, material)};
            ++batches;
        }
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

    const Material* MaterialFor(const std::shared_ptr<Texture>& texture,
                                const std::shared_ptr<Material>& source) {
        for (auto& slot : m_.materials)
            if (slot.texture == texture && slot.source == source) return slot.drawn.get();
        std::shared_ptr<Material> drawn;
        if (source) {
            drawn = std::make_shared<Material>(*source);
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

const WorldCanvasMesh& Canvas::BuildWorldMesh() {
    if (!world_) {
        world_ = std::make_unique<WorldCanvasMesh>();
        world_->mesh = std::make_shared<Mesh>();
        world_->mesh->name = "WorldCanvas";
    }
    WorldCanvasMesh& m = *world_;
    if (m.builtFrame == Time::frameCount) return m;
    m.builtFrame = Time::frameCount;
    m.layouts.NextFrame();
    m.vertices.clear();
    m.normals.clear();
    m.uv.clear();
    m.colors.clear();
    UIDrawList::BuildCanvasInto(*this, m.list);
    MeshCapture capture(m);
    Canvas2D::SetCapture(&capture);
    for (const UIDrawItem& item : m.list.items) {
        GraphicDrawContext context;
        context.screenRect = item.canvasRect;
        context.pixelsPerUnit = 1;
        context.color = item.graphic->EffectiveColor(item.groupAlpha);
        context.clip = item.clip;
        context.order = item.order;
        if (context.color.a <= 0) continue;
        item.graphic->Draw(context);
    }
    Canvas2D::SetCapture(nullptr);
    m.batches.resize(capture.batches);
    Mesh& mesh = *m.mesh;
    mesh.SetSubMeshCount(static_cast<int>(std::max<size_t>(1, capture.batches)));
    mesh.SwapVertices(m.vertices);
    mesh.SwapNormals(m.normals);
    mesh.SwapUVs(m.uv);
    mesh.SwapColors(m.colors);
    for (size_t i = 0; i < capture.batches; ++i) mesh.SwapTriangles(m.triangles[i], static_cast<int>(i));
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
    Matrix4 model = transform().localToWorldMatrix();
    if (faceCamera)
        model = glm::translate(Matrix4(1.0f), transform().position()) *
                glm::mat4_cast(camera.transform().rotation()) *
                glm::scale(Matrix4(1.0f), transform().lossyScale());
    for (size_t i = 0; i < m.batches.size(); ++i)
        out.push_back(
            {m.mesh.get(), static_cast<int>(i), model, m.batches[i].drawMaterial, sortingOrder, false});
}

}  // namespace engine
