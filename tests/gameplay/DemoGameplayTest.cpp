/*
 * Loads one scene and steps it frame by frame, reading results from the live components instead of
 * calling them directly. The patrol runs first, measured against a position and rotation saved
 * before the loop. The drag follows in the same scene, with pointer events aimed through the main
 * camera. Null checks use ASSERT, so later lines can dereference what was found.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <glm/geometric.hpp>

#include "engine/core/Log.h"
#include "engine/core/Query.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "gameplay/CharacterMover.h"
#include "gameplay/DragController.h"
#include "gameplay/FieldOfView.h"
#include "tests/support/UIFixture.h"

using namespace engine;

// The demo scene wires every piece from data: it loads cleanly, the walker patrols, the guard turns and
// spots it, and a drag on the ground zone draws the line.
TEST_F(UITest, GameplayDemoPatrolsTurnsSpotsAndDrags) {
    LogCapture log;
    ASSERT_NE(World::Get().scenes().LoadSceneNow("DemoGameplay", LoadSceneMode::Additive), nullptr);
    Frames(1);
    EXPECT_EQ(log.Count(LogLevel::Error) + log.Count(LogLevel::Warning), 0u)
        << (log.Lines().empty() ? "" : log.Lines()[0].text);
    Entity* walker = FindEntity("Walker");
    Entity* guard = FindEntity("Guard");
    auto* tint = FindObjectOfType<SightTint>();
    auto* drag = FindObjectOfType<DragController>(true);
    ASSERT_TRUE(walker && guard && tint && drag);
    ASSERT_TRUE(tint->sight && tint->sight->mesh);
    EXPECT_EQ(tint->sight->GetComponent<MeshFilter>()->sharedMesh->vertexCount(), 18u);

    Vector3 start = walker->transform().position();
    Quaternion facing = guard->transform().rotation();
    int framesSeen = 0;
    float farthest = 0;
    for (int i = 0; i < 12 * 60; ++i) {
        Frames(1);
        // The bool adds 0 or 1, so the total counts sighted frames. The checks below need 1 to 719
        // of the 720, so the walker must be both in and out of sight during the run.
        framesSeen += tint->isSeeing;
        farthest = std::max(farthest, glm::length(walker->transform().position() - start));
    }
    EXPECT_GT(farthest, 3.0f);
    EXPECT_NE(guard->transform().rotation(), facing);
    EXPECT_GT(framesSeen, 0);
    EXPECT_LT(framesSeen, 12 * 60);

    Camera* camera = Camera::main();
    auto screenOf = [&](Vector3 w) {
        Vector3 s = camera->WorldToScreenPoint(w);
        return Vector2{s.x, s.y};
    };
    Down(0, screenOf({0, 0, -1}));
    Frames(1);
    Move(0, screenOf({1, 0, 0}));
    Frames(1);
    EXPECT_TRUE(drag->isDragging);
    // Pressed at (0, 0, -1) and moved to (1, 0, 0), the offset is 1 - 0 = 1 in x and 0 - (-1) = 1
    // in z.
    EXPECT_NEAR(drag->DragOffset().x, 1, 0.05f);
    EXPECT_NEAR(drag->DragOffset().z, 1, 0.05f);
    Up(0, screenOf({1, 0, 0}));
    Frames(1);
    EXPECT_FALSE(drag->isDragging);
}
