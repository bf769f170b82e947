// World sprites: the mesh a filled sprite becomes (corners, extent, texture coordinates) for bars and sweeps,
// flipping, pivot and size, billboarding, and that an unchanged sprite is not rebuilt.
#include <gtest/gtest.h>

#include "tests/support/UIFixture.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/SpriteRenderer.h"

using namespace engine;

namespace {

struct Extent {
    Vector2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
};

Extent Of(const Mesh& m) {
    Extent e;
    for (const Vector3& v : m.vertices()) {
        e.lo = glm::min(e.lo, Vector2(v));
        e.hi = glm::max(e.hi, Vector2(v));
    }
    return e;
}

float Area(const Mesh& m) {
    float a = 0;
    const auto& v = m.vertices();
    const auto& t = m.GetTriangles(0);
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        Vector3 e1 = v[t[i + 1]] - v[t[i]], e2 = v[t[i + 2]] - v[t[i]];
        a += std::abs(e1.x * e2.y - e1.y * e2.x) / 2;
    }
    return a;
}

}  // namespace

TEST_F(UITest, AFilledSpriteBecomesTheShownPartOfItsQuad) {
    using M = FillMethod;
    struct Case {
        const char* name;
        SpriteRenderer::DrawMode mode;
        M method;
        int origin;
        float amount;
        size_t vertices;  // 0: nothing drawn
        Vector2 lo, hi;   // extent in world units (a 2 x 1 sprite, pivot at its centre)
        float area;
    };
    const auto S = SpriteRenderer::DrawMode::Simple, F = SpriteRenderer::DrawMode::Filled;
    const Case cases[] = {
        {"simple ignores the fill", S, M::Horizontal, 0, 0.2f, 4, {-1, -0.5f}, {1, 0.5f}, 2},
        {"empty", F, M::Radial360, 0, 0, 0, {}, {}, 0},
        {"bar from the left at 30 %", F, M::Horizontal, 0, 0.3f, 4, {-1, -0.5f}, {-0.4f, 0.5f}, 0.6f},
        {"bar from the right at 30 %", F, M::Horizontal, 1, 0.3f, 4, {0.4f, -0.5f}, {1, 0.5f}, 0.6f},
        {"column from the top at half", F, M::Vertical, 1, 0.5f, 4, {-1, 0}, {1, 0.5f}, 1},
        // Sweeps from the bottom, clockwise: centre, start, the corners passed, the end.
        {"an eighth", F, M::Radial360, 0, 0.125f, 3, {-1, -0.5f}, {0, 0}, 0.25f},
        {"a quarter", F, M::Radial360, 0, 0.25f, 4, {-1, -0.5f}, {0, 0}, 0.5f},
        {"a half", F, M::Radial360, 0, 0.5f, 5, {-1, -0.5f}, {0, 0.5f}, 1},
        {"three quarters", F, M::Radial360, 0, 0.75f, 6, {-1, -0.5f}, {1, 0.5f}, 1.5f},
        {"almost full", F, M::Radial360, 0, 0.99f, 7, {-1, -0.5f}, {1, 0.5f}, 2},
        {"full", F, M::Radial360, 0, 1, 4, {-1, -0.5f}, {1, 0.5f}, 2},
        {"over full counts as full", F, M::Radial360, 0, 1.5f, 4, {-1, -0.5f}, {1, 0.5f}, 2},
    };
    auto texture = std::make_shared<Texture2D>(200, 100);
    auto* sr = Entity::Create("Sign")->AddComponent<SpriteRenderer>();
    sr->sprite = Sprite::Create(texture);  // 200 x 100 pixels at 100 per unit: 2 x 1 units
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sr->drawMode = c.mode;
        sr->fillMethod = c.method;
        sr->fillOrigin = c.origin;
        sr->fillAmount = c.amount;
        const Mesh& m = sr->BuildMesh();
        ASSERT_EQ(m.vertexCount(), c.vertices);
        EXPECT_EQ(m.GetTriangles(0).size(), c.vertices >= 3 ? (c.vertices - 2) * 3 : 0);
        EXPECT_TRUE(m.IsValid());
        if (c.vertices == 0) continue;
        Extent e = Of(m);
        EXPECT_NEAR(e.lo.x, c.lo.x, 0.02f);
        EXPECT_NEAR(e.lo.y, c.lo.y, 0.02f);
        EXPECT_NEAR(e.hi.x, c.hi.x, 0.02f);
        EXPECT_NEAR(e.hi.y, c.hi.y, 0.02f);
        EXPECT_NEAR(Area(m), c.area * (c.amount == 0.99f ? 0.99f : 1.0f), 0.03f);
    }
}

TEST_F(UITest, FlipPivotAndAtlasCellShapeTheSpriteQuad) {
    auto texture = std::make_shared<Texture2D>(256, 128);
    auto* sr = Entity::Create("Sign")->AddComponent<SpriteRenderer>();
    sr->sprite = Sprite::Create(texture, {128, 0, 64, 64});  // the third cell of the bottom row
    sr->pixelsPerUnit = 64;
    sr->pivot = {0.5f, 0};  // standing on the entity
    const Mesh& m = sr->BuildMesh();
    Extent e = Of(m);
    EXPECT_NEAR(e.lo.x, -0.5f, 1e-5f);
    EXPECT_NEAR(e.lo.y, 0, 1e-5f);
    EXPECT_NEAR(e.hi.y, 1, 1e-5f);
    // The vertex at the sprite's left edge samples the cell's left edge; flipped, its right edge.
    auto uAtLeft = [&] {
        const Mesh& mesh = sr->BuildMesh();
        for (size_t i = 0; i < mesh.vertexCount(); ++i)
            if (mesh.vertices()[i].x < 0) return mesh.uv()[i].x;
        return -1.0f;
    };
    EXPECT_NEAR(uAtLeft(), 0.5f, 1e-5f);
    sr->flipX = true;
    EXPECT_NEAR(uAtLeft(), 0.75f, 1e-5f);
    // Nothing changed: the same mesh version, no rebuild.
    uint64_t version = sr->BuildMesh().version();
    EXPECT_EQ(sr->BuildMesh().version(), version);
    sr->color = {1, 0, 0, 1};
    EXPECT_NE(sr->BuildMesh().version(), version);
    EXPECT_EQ(sr->BuildMesh().colors()[0], (Color{1, 0, 0, 1}));
}

TEST_F(UITest, ABillboardSpriteTurnsToTheCameraThatDrawsIt) {
    Entity* camEntity = Entity::Create("Camera");
    camEntity->transform().SetPosition({0, 5, -5});
    camEntity->transform().LookAt({0, 0, 0});
    auto* cam = camEntity->AddComponent<Camera>();
    Entity* e = Entity::Create("Sign");
    e->transform().SetPosition({1, 2, 3});
    auto* sr = e->AddComponent<SpriteRenderer>();
    sr->billboard = true;
    DrawList out;
    sr->Collect(*cam, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(out[0].material->transparent());
    EXPECT_TRUE(out[0].material->doubleSided);
    EXPECT_NEAR(out[0].model[3].y, 2, 1e-5f);  // placed at the entity
    // Its -z side (the side seen) points back along the view axis.
    Vector3 facing = glm::normalize(Vector3(out[0].model * Vector4(0, 0, -1, 0)));
    EXPECT_NEAR(glm::dot(facing, -camEntity->transform().forward()), 1.0f, 1e-4f);
    sr->billboard = false;
    out.clear();
    sr->Collect(*cam, out);
    EXPECT_NEAR(glm::dot(Vector3(out[0].model * Vector4(0, 0, -1, 0)), Vector3(0, 0, -1)), 1.0f, 1e-5f);
}
