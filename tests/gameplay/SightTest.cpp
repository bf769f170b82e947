#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Entity.h"
#include "engine/core/Layers.h"
#include "engine/core/SceneManager.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "gameplay/FieldOfView.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

class Sight : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        World::Get().scenes().CreateScene("Level");
    }
    FieldOfView* Guard(float angle, float range = 3, Vector3 at = {0, 0, 0}, float yaw = 0) {
        Entity* e = Entity::Create("Guard");
        e->SetActive(false);
        e->transform().SetPosition(at);
        e->transform().SetRotation(glm::angleAxis(glm::radians(yaw), Vector3{0, 1, 0}));
        e->AddComponent<MeshFilter>();
        e->AddComponent<MeshRenderer>();
        auto* fov = e->AddComponent<FieldOfView>();
        fov->SetupFOV(range, angle);
        e->SetActive(true);
        return fov;
    }
    // A point at a bearing (degrees, + to the right of forward) and distance from the origin.
    static Vector3 At(float bearing, float distance = 1) {
        return glm::angleAxis(glm::radians(bearing), Vector3{0, 1, 0}) * Vector3{0, 0, distance};
    }
};

TEST_F(Sight, TheConeHoldsPointsWithinHalfItsAngleOfForward) {
    struct Case {
        float angle, bearing;
        bool inView;
    };
    const Case cases[] = {
        {90, 0, true},      // straight ahead
        {90, -30, true},    // 30 degrees to the left
        {90, 60, false},    // 60 degrees to the right
        {90, 180, false},   // behind
        {90, 44.5f, true},  // just inside the edge
        {90, -45.5f, false},
        {90, 90, false},  // beside
        // Other widths follow the drawn fan on both sides alike.
        {180, 80, true},
        {180, -80, true},
        {60, 25, true},
        {60, -35, false},
    };
    for (const Case& c : cases) {
        FieldOfView* fov = Guard(c.angle);
        EXPECT_EQ(fov->CheckHit(At(c.bearing) + Vector3{0, 5, 0}), c.inView)
            << "angle " << c.angle << ", bearing " << c.bearing;  // height plays no part
    }
    // The cone turns and moves with the guard.
    FieldOfView* east = Guard(90, 3, {10, 0, 0}, 90);
    EXPECT_TRUE(east->CheckHit({12, 0, 0.5f}));
    EXPECT_FALSE(east->CheckHit({10, 0, 2}));
}

TEST_F(Sight, TheFanIsBuiltWhenMissingAndMatchesTheCone) {
    FieldOfView* fov = Guard(90, 2);
    auto* filter = fov->GetComponent<MeshFilter>();
    ASSERT_NE(filter->sharedMesh, nullptr);
    EXPECT_EQ(filter->sharedMesh, fov->mesh);
    const Mesh& mesh = *fov->mesh;
    ASSERT_EQ(mesh.vertexCount(), 12u);  // the origin and count + 1 arc points
    ASSERT_EQ(mesh.GetTriangles().size(), 30u);
    EXPECT_TRUE(mesh.IsValid());
    EXPECT_EQ(mesh.vertices()[0], (Vector3{0, 0, 0}));
    for (size_t i = 1; i < mesh.vertexCount(); ++i) EXPECT_NEAR(glm::length(mesh.vertices()[i]), 2, 1e-5f);
    // From the left edge to the right edge, 45 degrees off forward each.
    EXPECT_NEAR(mesh.vertices()[1].x, -std::sqrt(2.0f), 1e-5f);
    EXPECT_NEAR(mesh.vertices()[11].x, std::sqrt(2.0f), 1e-5f);
    EXPECT_EQ(mesh.GetTriangles()[0], 1u);
    EXPECT_EQ(mesh.GetTriangles()[1], 2u);
    EXPECT_EQ(mesh.GetTriangles()[2], 0u);
    // Inner arc points lie in view, the outer edges on its border.
    Vector3 inner = mesh.vertices()[6] * 0.99f;
    EXPECT_TRUE(fov->CheckHit(inner));

    fov->SetupFOV(1, 60);
    fov->count = 4;
    fov->UpdateMesh();
    EXPECT_EQ(filter->sharedMesh->vertexCount(), 6u);
    fov->ClearMesh();
    EXPECT_EQ(fov->mesh, nullptr);
    EXPECT_EQ(filter->sharedMesh, nullptr);
}

TEST_F(Sight, ObstaclesAndRangeHideWhatTheConeHolds) {
    FieldOfView* fov = Guard(90, 5, {0, 1, 0});
    Vector3 target{0, 1, 4};
    EXPECT_TRUE(fov->IsVisible(target));         // nothing blocks by default
    EXPECT_FALSE(fov->IsVisible({0, 1, 5.5f}));  // beyond range
    EXPECT_FALSE(fov->IsVisible({4, 1, 1}));     // outside the cone
    EXPECT_TRUE(fov->IsVisible({0, 1, 4.99f}));  // at the edge of the range

    Entity* wall = Entity::Create("Wall");
    wall->transform().SetPosition({0, 1, 2});
    wall->transform().localScale = {2, 2, 0.2f};
    wall->AddComponent<BoxCollider>();
    fov->obstacleMask = LayerMask(1 << 0);
    Frames(1);
    EXPECT_FALSE(fov->IsVisible(target));       // behind the wall
    EXPECT_TRUE(fov->IsVisible({0, 1, 1.5f}));  // in front of it
    EXPECT_TRUE(fov->IsVisible({2.5f, 1, 3}));  // past its side
    fov->obstacleMask = LayerMask(1 << 8);      // the wall is not on a blocking layer
    EXPECT_TRUE(fov->IsVisible(target));
}

}  // namespace
