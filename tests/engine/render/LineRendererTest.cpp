// Line strips: widths and colours along the line, facing, and baking into a mesh.
#include <gtest/gtest.h>

#include "engine/core/Entity.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Mesh.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

class Lines : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        World::Get().scenes().CreateScene("Lines");
        Entity* c = Entity::Create("Camera");
        c->tag = "MainCamera";
        c->transform().SetPosition({0, 0, -10});
        camera = c->AddComponent<Camera>();
        line = Entity::Create("Line")->AddComponent<LineRenderer>();
    }
    Camera* camera = nullptr;
    LineRenderer* line = nullptr;
};

TEST_F(Lines, BakesAStripFacingTheCameraWithWidthAndColourAlongIt) {
    line->SetPositions({{0, 0, 0}, {2, 0, 0}, {4, 0, 0}});
    line->startWidth = 0.2f;
    line->endWidth = 1.0f;
    line->startColor = {1, 0, 0, 1};
    line->endColor = {0, 0, 1, 1};
    Mesh m;
    line->BakeMesh(m);
    ASSERT_EQ(m.vertexCount(), 6u);
    EXPECT_EQ(m.GetTriangles().size(), 12u);
    EXPECT_NEAR(glm::length(m.vertices()[1] - m.vertices()[0]), 0.2f, 1e-5f);
    EXPECT_NEAR(glm::length(m.vertices()[3] - m.vertices()[2]), 0.6f, 1e-5f);
    EXPECT_NEAR(glm::length(m.vertices()[5] - m.vertices()[4]), 1.0f, 1e-5f);
    EXPECT_EQ(m.colors()[0], (Color{1, 0, 0, 1}));
    EXPECT_NEAR(m.colors()[2].b, 0.5f, 1e-5f);
    // Seen from the camera on -z the strip spreads in y and its faces point at the camera.
    EXPECT_NEAR(m.vertices()[0].z, 0, 1e-5f);
    for (size_t i = 0; i < m.GetTriangles().size(); i += 3) {
        const auto& t = m.GetTriangles();
        Vector3 face = glm::cross(m.vertices()[t[i + 1]] - m.vertices()[t[i]],
                                  m.vertices()[t[i + 2]] - m.vertices()[t[i]]);
        EXPECT_LT(face.z, 0) << "triangle " << i / 3 << " faces away";
    }
}

TEST_F(Lines, LocalPointsFollowTheEntityAndFlatLinesLieInItsPlane) {
    line->useWorldSpace = false;
    line->alignment = LineAlignment::TransformZ;
    line->SetWidth(0.5f);
    line->SetPositionCount(2);
    line->SetPosition(1, {0, 3, 0});
    line->SetPosition(5, {9, 9, 9});  // ignored: only two points
    EXPECT_EQ(line->GetPosition(1), (Vector3{0, 3, 0}));
    // Lying on the ground: rotated so its local xy plane is the world xz plane.
    line->transform().SetPosition({1, 0, 1});
    line->transform().SetEulerAngles({90, 0, 0});
    Mesh m;
    line->BakeMesh(m);
    ASSERT_EQ(m.vertexCount(), 4u);
    for (auto& v : m.vertices()) EXPECT_NEAR(v.y, 0, 1e-5f);
    Vector3 end = (m.vertices()[2] + m.vertices()[3]) * 0.5f;
    EXPECT_NEAR(end.x, 1, 1e-4f);
    EXPECT_NEAR(end.z, 4, 1e-4f);
    EXPECT_NEAR(std::abs(m.vertices()[0].x - m.vertices()[1].x), 0.5f, 1e-5f);
    // The same in the entity's own space.
    Mesh local;
    line->BakeMesh(local, nullptr, true);
    EXPECT_NEAR(local.vertices()[2].y, 3, 1e-4f);
    EXPECT_NEAR(local.vertices()[2].z, 0, 1e-4f);

    line->SetPositionCount(1);
    line->BakeMesh(m);
    EXPECT_EQ(m.vertexCount(), 0u) << "one point draws nothing";
}
