/*
 * Records where the entity has been and draws it as a ribbon turned towards the camera. LateUpdate
 * drops expired points before it may add a new one, and new points go to the back, so points_ runs
 * from oldest to newest. Collect rebuilds the strip from them, with BuildMesh adding the current
 * position as a temporary head. hadPoints_ tells a trail that has faded out from one that never
 * began, which autodestruct relies on.
 */
#include "engine/particles/TrailRenderer.h"
#include "engine/particles/EffectMaterial.h"

#include <algorithm>

#include "engine/core/Entity.h"
#include "engine/core/Fields.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture2D.h"

namespace engine {

ZP_COMPONENT(TrailRenderer, "TrailRenderer") {
    type.Base<Renderer>();
    type.Field("time", &TrailRenderer::time);
    type.Field("minVertexDistance", &TrailRenderer::minVertexDistance);
    type.Field("startWidth", &TrailRenderer::startWidth);
    type.Field("endWidth", &TrailRenderer::endWidth);
    type.Field("startColor", &TrailRenderer::startColor);
    type.Field("endColor", &TrailRenderer::endColor);
    type.Field("emitting", &TrailRenderer::emitting);
    type.Field("autodestruct", &TrailRenderer::autodestruct);
    type.Method("Clear", &TrailRenderer::Clear);
}

TrailRenderer::TrailRenderer() : strip_(std::make_shared<Mesh>()) {
    strip_->name = "Trail";
}
TrailRenderer::~TrailRenderer() = default;

std::shared_ptr<Material> TrailRenderer::DefaultMaterial() {
    static std::shared_ptr<Material> m = MakeEffectMaterial("Default-Trail", "White");
    return m;
}

void TrailRenderer::Clear() {
    points_.clear();
    // Without this reset, autodestruct would take a cleared trail for a faded one.
    hadPoints_ = false;
}

Vector3 TrailRenderer::GetPosition(int index) const {
    // An index out of range gives the zero vector, not an error.
    if (index < 0 || index >= positionCount()) return Vector3{0};
    return points_[static_cast<size_t>(index)].position;
}

void TrailRenderer::AddPosition(Vector3 world) {
    // Stamped with the current time, so points added by hand expire like recorded ones, even while
    // emitting is off.
    points_.push_back({world, Time::time});
    hadPoints_ = true;
}

void TrailRenderer::OnEnable() {
    Renderer::OnEnable();
    // A trail re-shown from a pool starts where the entity is now, not where it was hidden.
    points_.clear();
    // Keeps an autodestruct entity that is not emitting from being destroyed on its first
    // LateUpdate after reuse.
    hadPoints_ = false;
}

void TrailRenderer::LateUpdate() {
    const double now = Time::time;
    // Points are in order of birth, so the expired ones are at the front. With time 0.5 and now
    // 2.0, births at 1.2, 1.4 and 1.6 give expired = 2.
    size_t expired = 0;
    while (expired < points_.size() && now - points_[expired].born > time) ++expired;
    if (expired) points_.erase(points_.begin(), points_.begin() + static_cast<long>(expired));
    if (emitting) {
        Vector3 here = transform().position();
        // Measured from the last stored point, not the last frame, so slow movement adds up until
        // it earns a point.
        if (points_.empty() || glm::distance(points_.back().position, here) >= minVertexDistance)
            AddPosition(here);
    }
    // While emitting, an emptied trail has just been given a new point, so this fires only with
    // emitting off.
    if (autodestruct && hadPoints_ && points_.empty()) Entity::Destroy(&entity());
}

void TrailRenderer::BuildMesh(Vector3 camPos, Mesh& out) const {
    // Cleared first, so the early return below leaves an empty mesh, which Collect skips.
    out.Clear();
    std::vector<Vector3> line;
    line.reserve(points_.size() + 1);
    for (const Point& p : points_) line.push_back(p.position);
    Vector3 head = transform().position();
    // A head on top of the last point would add a segment without length.
    if (emitting && (line.empty() || glm::distance(line.back(), head) > 1e-5f)) line.push_back(head);
    // Also keeps n - 1 above zero for the division below.
    if (line.size() < 2) return;
    const size_t n = line.size();
    std::vector<Vector3> vertices, normals;
    std::vector<Vector2> uv;
    std::vector<Color> colors;
    std::vector<uint32_t> triangles;
    auto mix = [](Color a, Color b, float t) {
        return Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
                     a.a + (b.a - a.a) * t};
    };
    for (size_t i = 0; i < n; ++i) {
        // t = 0 at the head (newest), 1 at the tail.
        float t = 1.0f - static_cast<float>(i) / static_cast<float>(n - 1);
        // Spans both neighbours, so adjoining segments share one edge at a bend; at the ends it
        // uses the single segment there.
        Vector3 tangent = line[std::min(i + 1, n - 1)] - line[i > 0 ? i - 1 : 0];
        Vector3 toCamera = camPos - line[i];
        Vector3 side = glm::cross(tangent, toCamera);
        float len = glm::length(side);
        // The cross product vanishes where the path points at the camera, and a fixed axis stands
        // in.
        side = len > 1e-6f ? side / len : math::right;
        // Three points have t 1, 0.5 and 0, so the default widths give 0, 0.1 and 0.2.
        float w = startWidth + (endWidth - startWidth) * t;
        vertices.push_back(line[i] - side * (w * 0.5f));
        vertices.push_back(line[i] + side * (w * 0.5f));
        Vector3 facing = glm::length(toCamera) > 1e-6f ? glm::normalize(toCamera) : math::up;
        normals.push_back(facing);
        normals.push_back(facing);
        uv.push_back({1 - t, 0});
        uv.push_back({1 - t, 1});
        Color c = mix(startColor, endColor, t);
        colors.push_back(c);
        colors.push_back(c);
        if (i + 1 < n) {
            // Point i owns vertices 2i and 2i + 1; each point but the last starts a quad to the
            // next.
            uint32_t a = static_cast<uint32_t>(2 * i);
            triangles.insert(triangles.end(), {a, a + 2, a + 3, a, a + 3, a + 1});
        }
    }
    out.SetVertices(std::move(vertices));
    out.SetNormals(std::move(normals));
    out.SetUVs(std::move(uv));
    out.SetColors(std::move(colors));
    out.SetTriangles(std::move(triangles));
    out.RecalculateBounds();
}

Bounds TrailRenderer::bounds() const {
    Bounds b(transform().position(), {0, 0, 0});
    for (const Point& p : points_) b.Encapsulate(p.position);
    b.extents += Vector3(std::max(startWidth, endWidth) * 0.5f);
    return b;
}

void TrailRenderer::Collect(const Camera& camera, DrawList& out) {
    BuildMesh(camera.transform().position(), *strip_);
    if (strip_->vertexCount() == 0) return;
    const Material* m = MaterialFor(0);
    if (!m) m = DefaultMaterial().get();
    out.push_back({strip_.get(), 0, Matrix4(1.0f), m, sortingOrder, false});
}

}  // namespace engine
