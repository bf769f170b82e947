// Generated primitives and meshes built by code.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/Mesh.h"
#include "engine/render/Primitives.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

// Runs the same checks on each primitive, because a wrong winding or a missing normal would only
// show up as a hole or bad lighting when drawn.
TEST(Primitives, HaveTheEditorSizesOutwardFacesAndSoundArrays) {
    struct Case {
        PrimitiveType type;
        Vector3 size;
        bool closed;  // every face points away from the centre
    };
    const Case cases[] = {
        {PrimitiveType::Cube, {1, 1, 1}, true},     {PrimitiveType::Sphere, {1, 1, 1}, true},
        {PrimitiveType::Capsule, {1, 2, 1}, true},  {PrimitiveType::Cylinder, {1, 2, 1}, true},
        {PrimitiveType::Plane, {10, 0, 10}, false}, {PrimitiveType::Quad, {1, 1, 0}, false},
    };
    for (const Case& c : cases) {
        auto m = Primitives::Create(c.type);
        SCOPED_TRACE(m->name);
        ASSERT_TRUE(m->IsValid());
        EXPECT_EQ(m->normals().size(), m->vertexCount());
        EXPECT_EQ(m->uv().size(), m->vertexCount());
        Vector3 size = m->bounds().size();
        EXPECT_NEAR(size.x, c.size.x, 1e-3f);
        EXPECT_NEAR(size.y, c.size.y, 1e-3f);
        EXPECT_NEAR(size.z, c.size.z, 1e-3f);
        for (auto& n : m->normals()) EXPECT_NEAR(glm::length(n), 1.0f, 1e-4f);
        for (auto& t : m->uv()) {
            EXPECT_GE(t.x, -1e-5f);
            EXPECT_LE(t.y, 1 + 1e-5f);
        }
        const auto& v = m->vertices();
        const auto& tris = m->GetTriangles();
        ASSERT_GT(tris.size(), 0u);
        // Counted and checked once per shape, so a mesh wound the wrong way gives one failure
        // instead of one per triangle.
        int wrong = 0;
        for (size_t i = 0; i < tris.size(); i += 3) {
            Vector3 a = v[tris[i]], b = v[tris[i + 1]], d = v[tris[i + 2]];
            // With corners (0,0,0), (0,1,0), (1,0,0) this gives (0,0,-1), the side from which they
            // run clockwise. The length is twice the triangle's area, so zero means its corners
            // are in line or coincide.
            Vector3 face = glm::cross(b - a, d - a);
            EXPECT_GT(glm::length(face), 0.0f) << "degenerate triangle " << i / 3;
            // Clockwise from the front: the face normal agrees with the vertex normals ...
            if (glm::dot(face, m->normals()[tris[i]]) <= 0) ++wrong;
            // ... and, on closed shapes, points away from the centre.
            if (c.closed && glm::dot(face, (a + b + d) / 3.0f - m->bounds().center) <= 0) ++wrong;
        }
        EXPECT_EQ(wrong, 0);
    }
    // The flat shapes skip the centre test, so their facing is pinned here: the quad looks along
    // -z and the plane along +y.
    EXPECT_EQ(Primitives::Create(PrimitiveType::Quad)->normals()[0], (Vector3{0, 0, -1}));
    EXPECT_EQ(Primitives::Create(PrimitiveType::Plane)->normals()[0], (Vector3{0, 1, 0}));
}

TEST(Primitives, ParseTakesEditorAndPlainNames) {
    EXPECT_EQ(Primitives::Parse("Cube"), PrimitiveType::Cube);
    EXPECT_EQ(Primitives::Parse("box"), PrimitiveType::Cube);
    // A "Primitive/" prefix is accepted as well as the bare name, and an unknown name gives no
    // value instead of a default shape.
    EXPECT_EQ(Primitives::Parse("Primitive/Capsule"), PrimitiveType::Capsule);
    EXPECT_EQ(Primitives::Parse("Teapot"), std::nullopt);
    // Loading a mesh by a primitive's name returns the one shared instance, so a pointer
    // comparison is enough.
    EXPECT_EQ(Mesh::Load("Sphere"), Primitives::Shared(PrimitiveType::Sphere));
}

TEST(MeshByCode, RefusesBadTrianglesAndComputesNormalsAndBounds) {
    LogCapture log;
    Mesh m;
    m.SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}});
    // Two indices don't make a triangle.
    EXPECT_FALSE(m.SetTriangles({0, 1}));
    // Three vertices allow indices 0 to 2, so 3 is refused. A refused call must leave the triangle
    // list as it was, here empty.
    EXPECT_FALSE(m.SetTriangles({0, 1, 3}));
    EXPECT_TRUE(log.Contains("out of range"));
    EXPECT_TRUE(m.GetTriangles().empty());
    ASSERT_TRUE(m.SetTriangles({0, 1, 2}));
    m.RecalculateNormals();
    // (0,0,0) -> (0,1,0) -> (1,0,0) is clockwise seen from -z: it faces -z.
    for (auto& n : m.normals()) EXPECT_EQ(n, (Vector3{0, 0, -1}));
    EXPECT_EQ(m.bounds().min(), (Vector3{0, 0, 0}));
    EXPECT_EQ(m.bounds().max(), (Vector3{1, 1, 0}));
    // The version must change with an edit even when that edit leaves the mesh undrawable, so that
    // anyone comparing versions notices.
    uint64_t before = m.version();
    m.SetUVs({{0, 0}, {0, 1}});  // one short: the mesh is then not drawable
    EXPECT_NE(m.version(), before);
    EXPECT_FALSE(m.IsValid());
    m.SetSubMeshCount(2);
    // Raising the count adds an empty submesh, and asking for one past the count also gives an
    // empty list instead of failing.
    EXPECT_TRUE(m.GetTriangles(1).empty());
    EXPECT_TRUE(m.GetTriangles(7).empty());
}
