/*
 * Turns a list of points into a ribbon mesh with two vertices per point and two triangles per
 * segment. BakeMesh does all the geometry, for outside callers as well as for Collect, which
 * rebuilds the strip for the camera it is given because the facing can depend on the view. The
 * draw entry points at strip_, so its geometry stands until the next Collect.
 */
#include "engine/render/LineRenderer.h"

#include <array>

#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/render/AssetFields.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"

namespace engine {

ZP_COMPONENT(LineRenderer, "LineRenderer") {
    type.Base<Renderer>();
    type.Field("positions", &LineRenderer::positions);
    type.Field("useWorldSpace", &LineRenderer::useWorldSpace);
    type.Field("loop", &LineRenderer::loop);
    type.Field("startWidth", &LineRenderer::startWidth);
    type.Field("endWidth", &LineRenderer::endWidth);
    type.Field("startColor", &LineRenderer::startColor);
    type.Field("endColor", &LineRenderer::endColor);
    type.Field("alignment", &LineRenderer::alignment);
}

namespace {

Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// The default look of a line without a material: unlit, coloured by its vertices, see-through.
const std::shared_ptr<Material>& DefaultLineMaterial() {
    static std::shared_ptr<Material> m = [] {
        auto mat = std::make_shared<Material>("Sprite");
        mat->name = "Default-Line";
        mat->renderQueue = 3000;
        mat->doubleSided = true;
        return mat;
    }();
    return m;
}

}  // namespace

LineRenderer::LineRenderer() : strip_(std::make_shared<Mesh>()) {
    strip_->name = "Line";
}
LineRenderer::~LineRenderer() = default;

// Negative counts empty the list. Growing adds points at the origin, shrinking drops the tail.
void LineRenderer::SetPositionCount(int n) {
    positions.resize(static_cast<size_t>(std::max(0, n)), Vector3{0, 0, 0});
}

void LineRenderer::SetPosition(int index, Vector3 p) {
    if (index < 0 || index >= positionCount()) {
        Log::Warning("LineRenderer.SetPosition: index " + std::to_string(index) + " is outside the " +
                     std::to_string(positionCount()) + " points");
        return;
    }
    positions[static_cast<size_t>(index)] = p;
}

Vector3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) return {0, 0, 0};
    return positions[static_cast<size_t>(index)];
}

void LineRenderer::BakeMesh(Mesh& mesh, const Camera* camera, bool useTransform) const {
    if (!camera) camera = Camera::main();
    const Matrix4 toWorld = useWorldSpace ? Matrix4(1.0f) : transform().localToWorldMatrix();
    std::vector<Vector3> pts;
    pts.reserve(positions.size() + 1);
    for (auto& p : positions) pts.push_back(Vector3(toWorld * Vector4(p, 1)));
    // The closing point repeats the first: four corners become five points and four segments. Two
    // points cannot form a loop and stay an open line.
    if (loop && pts.size() > 2) pts.push_back(pts.front());

    std::vector<Vector3> v, n;
    std::vector<Vector2> uv;
    std::vector<Color> col;
    std::vector<uint32_t> tris;
    if (pts.size() >= 2) {
        // Distance from the start to each point, so width and colour follow length and not point
        // count: points at 0, 1 and 4 give t = 0, 0.25 and 1.
        std::vector<float> along(pts.size(), 0);
        for (size_t i = 1; i < pts.size(); ++i) along[i] = along[i - 1] + glm::length(pts[i] - pts[i - 1]);
        // When all points coincide, dividing by 1 leaves every t at 0.
        float total = along.back() > 0 ? along.back() : 1;
        Vector3 planeNormal = -transform().forward();
        for (size_t i = 0; i < pts.size(); ++i) {
            // An end point stands in for its own missing neighbour, so its tangent follows the one
            // segment it has.
            Vector3 prev = pts[i > 0 ? i - 1 : i], next = pts[i + 1 < pts.size() ? i + 1 : i];
            // The first and last points of a closed line are the same place. Giving both the same
            // neighbours, the last distinct point and the second one, makes their tangents equal
            // so the seam meets.
            if (loop && pts.size() > 3 && (i == 0 || i + 1 == pts.size())) {
                prev = pts[pts.size() - 2];
                next = pts[1];
            }
            Vector3 tangent = next - prev;
            // Coinciding neighbours give no direction, and normalizing a zero vector would spread
            // NaN into the vertices.
            if (glm::length(tangent) < 1e-9f) tangent = {1, 0, 0};
            tangent = glm::normalize(tangent);
            // The strip's face: towards the camera, or the entity's -z for lines lying in its plane.
            Vector3 face = planeNormal;
            if (alignment == LineAlignment::View && camera) {
                face = camera->orthographic ? -camera->transform().forward()
                                            : camera->transform().position() - pts[i];
            }
            Vector3 side = glm::cross(face, tangent);
            // A line running straight along the face direction has no cross product with it, so
            // world up is tried next, then a fixed x axis.
            if (glm::length(side) < 1e-9f) side = glm::cross(Vector3{0, 1, 0}, tangent);
            if (glm::length(side) < 1e-9f) side = {1, 0, 0};
            side = glm::normalize(side);
            float t = along[i] / total;
            // Half the width goes to each side: from 0.2 to 0.4, t = 0.5 gives a width of 0.3 and
            // a half of 0.15.
            float half = 0.5f * (startWidth + (endWidth - startWidth) * t);
            Color c = Mix(startColor, endColor, t);
            Vector3 faceN = glm::length(face) > 1e-9f ? glm::normalize(face) : Vector3{0, 0, -1};
            v.push_back(pts[i] - side * half);
            v.push_back(pts[i] + side * half);
            n.push_back(faceN);
            n.push_back(faceN);
            uv.push_back({t, 0});
            uv.push_back({t, 1});
            col.push_back(c);
            col.push_back(c);
        }
        // Point i owns vertices 2i and 2i + 1, so segment 1 joins vertices 2, 3, 4 and 5.
        for (uint32_t i = 0; i + 1 < pts.size(); ++i) {
            uint32_t a = i * 2, b = a + 1, c = a + 2, d = a + 3;
            // Clockwise seen from the face side.
            for (auto [x, y, z] : {std::array<uint32_t, 3>{a, b, c}, std::array<uint32_t, 3>{b, d, c}}) {
                Vector3 f = glm::cross(v[y] - v[x], v[z] - v[x]);
                // Swapping two indices reverses the winding of a triangle that turned out to face
                // away from its normal.
                if (glm::dot(f, n[x]) < 0) std::swap(y, z);
                tris.insert(tris.end(), {x, y, z});
            }
        }
    }
    if (useTransform) {
        Matrix4 toLocal = transform().worldToLocalMatrix();
        for (auto& p : v) p = Vector3(toLocal * Vector4(p, 1));
        // With w = 0 the translation does not apply to directions. Scale can still change their
        // length, hence the normalize.
        for (auto& d : n) d = glm::normalize(Vector3(toLocal * Vector4(d, 0)));
    }
    mesh.Clear();
    mesh.SetVertices(std::move(v));
    mesh.SetNormals(std::move(n));
    mesh.SetUVs(std::move(uv));
    mesh.SetColors(std::move(col));
    // Goes last, because the indices are checked against the vertices already in the mesh.
    mesh.SetTriangles(std::move(tris));
}

// Without points this is a zero-size box at the entity's position. Otherwise the box starts at the
// first point, so the entity's position does not stretch it.
Bounds LineRenderer::bounds() const {
    Bounds b(transform().position(), {0, 0, 0});
    if (positions.empty()) return b;
    const Matrix4 toWorld = useWorldSpace ? Matrix4(1.0f) : transform().localToWorldMatrix();
    Vector3 first = Vector3(toWorld * Vector4(positions[0], 1));
    b = Bounds(first, {0, 0, 0});
    for (auto& p : positions) b.Encapsulate(Vector3(toWorld * Vector4(p, 1)));
    return b;
}

void LineRenderer::Collect(const Camera& camera, DrawList& out) {
    if (positions.size() < 2) return;
    // Baked in world space to match the identity matrix in the entry below.
    BakeMesh(*strip_, &camera, false);
    const Material* m = MaterialFor(0);
    out.push_back(
        {strip_.get(), 0, Matrix4(1.0f), m ? m : DefaultLineMaterial().get(), sortingOrder, castShadows});
}

}  // namespace engine
