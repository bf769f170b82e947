/*
 * Builds the primitive meshes in code. A shape method fills a local Builder with vertices and
 * triangles, often by sampling a surface function over a grid, then Finish moves the arrays into a
 * new Mesh. Vertices and their normals must be added before the triangles that use them, because
 * the normals decide the winding. Parse maps a name to a type, Create picks the default size for
 * it, and Shared keeps one mesh per type for reuse.
 */
#include "engine/render/Primitives.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <string>

#include "engine/render/Mesh.h"

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;

struct Builder {
    std::vector<Vector3> v, n;
    std::vector<Vector2> uv;
    std::vector<uint32_t> t;

    uint32_t Add(Vector3 p, Vector3 normal, Vector2 tex) {
        v.push_back(p);
        n.push_back(normal);
        uv.push_back(tex);
        return static_cast<uint32_t>(v.size() - 1);
    }
    // Emits a, b, c clockwise seen from the side the vertex normals point to.
    void Tri(uint32_t a, uint32_t b, uint32_t c) {
        // The cross product is compared with the summed normals, so callers may pass corners in
        // either order. In Quad, (-h,-h), (h,-h), (h,h) gives a cross along +z while the normals
        // face -z; the dot is negative and b and c swap.
        Vector3 face = glm::cross(v[b] - v[a], v[c] - v[a]);
        if (glm::dot(face, n[a] + n[b] + n[c]) < 0) std::swap(b, c);
        t.insert(t.end(), {a, b, c});
    }
    void QuadFace(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {  // a b c d around the quad
        Tri(a, b, c);
        Tri(a, c, d);
    }
    // A (columns + 1) x (rows + 1) grid of vertices made by f(u, v) -> (position, normal), joined into quads.
    template <class F>
    void Grid(int columns, int rows, F f) {
        uint32_t first = static_cast<uint32_t>(v.size());
        for (int r = 0; r <= rows; ++r)
            for (int c = 0; c <= columns; ++c) {
                float u = static_cast<float>(c) / columns, w = static_cast<float>(r) / rows;
                auto [p, normal] = f(u, w);
                Add(p, normal, {u, w});
            }
        // Each row holds columns + 1 vertices: with 16 columns, at(2, 1) is first + 19. Starting
        // from first lets Capsule put several grids into one builder.
        auto at = [&](int c, int r) { return first + static_cast<uint32_t>(r * (columns + 1) + c); };
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                // Skip slivers at the poles, where a row collapses to one point.
                uint32_t a = at(c, r), b = at(c + 1, r), cc = at(c + 1, r + 1), d = at(c, r + 1);
                // At a top pole a and b coincide, so just the second triangle stays; at a bottom
                // pole cc and d do. The threshold is not zero because sin(kPi) isn't exactly zero
                // in float.
                if (glm::length(v[a] - v[b]) > 1e-7f) Tri(a, b, cc);
                if (glm::length(v[cc] - v[d]) > 1e-7f) Tri(a, cc, d);
            }
    }
    std::shared_ptr<Mesh> Finish(std::string name) {
        auto m = std::make_shared<Mesh>();
        m->name = std::move(name);
        // Vertices go in before triangles, since SetTriangles refuses indices outside the vertex
        // array. The moves empty the builder, so Finish ends its use.
        m->SetVertices(std::move(v));
        m->SetNormals(std::move(n));
        m->SetUVs(std::move(uv));
        m->SetTriangles(std::move(t));
        return m;
    }
};

// A sphere-like surface of revolution around y: radius and height along a meridian parameter.
void Revolve(Builder& b, int segments, int rings, float radius, float yOffset, float fromPolar,
             float toPolar) {
    b.Grid(segments, rings, [&](float u, float w) {
        float polar = fromPolar + (toPolar - fromPolar) * w;  // 0 at the top pole, pi at the bottom
        float azimuth = u * 2 * kPi;
        Vector3 dir{std::sin(polar) * std::cos(azimuth), std::cos(polar),
                    std::sin(polar) * std::sin(azimuth)};
        // The unit direction doubles as the normal; yOffset moves the position alone, so capsule
        // caps keep sphere normals.
        return std::pair{dir * radius + Vector3{0, yOffset, 0}, dir};
    });
}

}  // namespace

std::optional<PrimitiveType> Primitives::Parse(std::string_view name) {
    std::string s(name);
    // Lowercasing comes first so that the prefix matches in any case too: "Primitive/Cube" becomes
    // "cube".
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    if (s.starts_with("primitive/")) s = s.substr(10);
    if (s == "cube" || s == "box") return PrimitiveType::Cube;
    if (s == "sphere") return PrimitiveType::Sphere;
    if (s == "capsule") return PrimitiveType::Capsule;
    if (s == "cylinder") return PrimitiveType::Cylinder;
    if (s == "plane") return PrimitiveType::Plane;
    if (s == "quad") return PrimitiveType::Quad;
    return std::nullopt;
}

std::shared_ptr<Mesh> Primitives::Create(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Cube:
            return Box(1, 1, 1);
        case PrimitiveType::Sphere:
            return Sphere(0.5f);
        case PrimitiveType::Capsule:
            return Capsule(0.5f, 2);
        case PrimitiveType::Cylinder:
            return Cylinder(0.5f, 2);
        case PrimitiveType::Plane:
            return Plane(10);
        case PrimitiveType::Quad:
            return Quad(1);
    }
    return Box(1, 1, 1);
}

std::shared_ptr<Mesh> Primitives::Shared(PrimitiveType type) {
    // Immutable and context-independent, so they outlive World::Reset.
    static std::array<std::shared_ptr<Mesh>, 6> shared;
    // The enum value is the index, so the array must grow with any type added past Quad = 5. A
    // slot is filled on first request.
    auto& slot = shared[static_cast<size_t>(type)];
    if (!slot) slot = Create(type);
    return slot;
}

std::shared_ptr<Mesh> Primitives::Box(float sx, float sy, float sz) {
    Builder b;
    Vector3 h{sx * 0.5f, sy * 0.5f, sz * 0.5f};
    // Each face: its normal and two in-plane axes.
    const std::array<std::array<Vector3, 3>, 6> faces = {{
        {{{1, 0, 0}, {0, 0, 1}, {0, 1, 0}}},
        {{{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}}},
        {{{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}},
        {{{0, -1, 0}, {1, 0, 0}, {0, 0, -1}}},
        {{{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}},
        {{{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}},
    }};
    for (auto& f : faces) {
        Vector3 n = f[0], a = f[1], c = f[2];
        // Corners are n plus or minus both axes, scaled per component by the half sizes: for the
        // +x face of a unit cube, (1,-1,-1) * 0.5 = (0.5,-0.5,-0.5). Faces share no vertices,
        // which keeps the edges hard.
        uint32_t i0 = b.Add((n - a - c) * h, n, {0, 0});
        uint32_t i1 = b.Add((n + a - c) * h, n, {1, 0});
        uint32_t i2 = b.Add((n + a + c) * h, n, {1, 1});
        uint32_t i3 = b.Add((n - a + c) * h, n, {0, 1});
        b.QuadFace(i0, i1, i2, i3);
    }
    return b.Finish("Cube");
}

std::shared_ptr<Mesh> Primitives::Sphere(float radius, int segments, int rings) {
    Builder b;
    // Fewer than 3 segments or 2 rings could not enclose a volume. The default 16 x 12 gives 221
    // vertices and 352 triangles, as each pole row keeps one triangle per segment.
    Revolve(b, std::max(3, segments), std::max(2, rings), radius, 0, 0, kPi);
    for (auto& t : b.uv) t.y = 1 - t.y;  // v up: 1 at the top pole
    return b.Finish("Sphere");
}

std::shared_ptr<Mesh> Primitives::Capsule(float radius, float height, int segments, int rings) {
    Builder b;
    segments = std::max(3, segments);
    rings = std::max(1, rings);
    // Distance from the middle to each cap's centre: radius 0.5 and height 2 give 0.5. A height
    // below two radii clamps to 0, which leaves a sphere of that radius.
    float half = std::max(0.0f, height * 0.5f - radius);
    Revolve(b, segments, rings, radius, half, 0, kPi / 2);
    // The straight middle: a ring at each end of the cylinder part.
    b.Grid(segments, 1, [&](float u, float w) {
        float a = u * 2 * kPi;
        Vector3 dir{std::cos(a), 0, std::sin(a)};
        return std::pair{dir * radius + Vector3{0, half - 2 * half * w, 0}, dir};
    });
    Revolve(b, segments, rings, radius, -half, kPi / 2, kPi);
    // One v from bottom to top over the three parts, so textures (and the dissolve noise) run on unbroken.
    float total = 2 * (half + radius);
    // With a total height of 2, y = 1 maps to v = 1, y = 0.5 to 0.75 and y = -1 to 0. The check
    // avoids dividing by zero.
    for (size_t i = 0; i < b.v.size(); ++i) b.uv[i].y = total > 0 ? b.v[i].y / total + 0.5f : 0.5f;
    return b.Finish("Capsule");
}

std::shared_ptr<Mesh> Primitives::Cylinder(float radius, float height, int segments) {
    Builder b;
    segments = std::max(3, segments);
    float h = height * 0.5f;
    b.Grid(segments, 1, [&](float u, float w) {
        float a = u * 2 * kPi;
        Vector3 dir{std::cos(a), 0, std::sin(a)};
        return std::pair{dir * radius + Vector3{0, h - height * w, 0}, dir};
    });
    for (auto& t : b.uv) t.y = 1 - t.y;  // v up the side
    for (float side : {1.0f, -1.0f}) {
        Vector3 n{0, side, 0};
        uint32_t centre = b.Add({0, h * side, 0}, n, {0.5f, 0.5f});
        uint32_t first = static_cast<uint32_t>(b.v.size());
        // The rim repeats its first point at the end, so the fan below needs no index wrap-around.
        for (int i = 0; i <= segments; ++i) {
            float a = static_cast<float>(i) / segments * 2 * kPi;
            b.Add({std::cos(a) * radius, h * side, std::sin(a) * radius}, n,
                  {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
        }
        // The same order serves both caps, as Tri flips the one that would face inwards.
        for (int i = 0; i < segments; ++i) b.Tri(centre, first + i, first + i + 1);
    }
    return b.Finish("Cylinder");
}

std::shared_ptr<Mesh> Primitives::Plane(float size, int subdivisions) {
    Builder b;
    subdivisions = std::max(1, subdivisions);
    b.Grid(subdivisions, subdivisions, [&](float u, float w) {
        // The 0.5 offset centres the mesh: with size 10, u = 0 lies at x = 5 and u = 1 at x = -5.
        return std::pair{Vector3{(0.5f - u) * size, 0, (0.5f - w) * size}, Vector3{0, 1, 0}};
    });
    // Texture u runs along +x, v along +z (the grid ran from +x/+z down).
    for (auto& t : b.uv) t = {1 - t.x, 1 - t.y};
    return b.Finish("Plane");
}

std::shared_ptr<Mesh> Primitives::Quad(float size) {
    Builder b;
    float h = size * 0.5f;
    Vector3 n{0, 0, -1};
    uint32_t a = b.Add({-h, -h, 0}, n, {0, 0});
    uint32_t c = b.Add({h, -h, 0}, n, {1, 0});
    uint32_t d = b.Add({h, h, 0}, n, {1, 1});
    uint32_t e = b.Add({-h, h, 0}, n, {0, 1});
    b.QuadFace(a, c, d, e);
    return b.Finish("Quad");
}

}  // namespace engine
