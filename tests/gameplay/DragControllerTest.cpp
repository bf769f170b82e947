/*
 * Drives a drag line in two ways: by pointer events that a scene relay passes on, and by direct
 * calls from code. The fixture loads the scene and keeps pointers to the controller and its line.
 * Tests give world points, which the helpers turn into screen positions, send as pointer events
 * and follow with one frame. The results are then read from the controller's state, the line's
 * positions and the visibility of both.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Query.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "gameplay/DragController.h"
#include "tests/support/UIFixture.h"

using namespace engine;
using T = PointerEvent::Type;

namespace {

// A world touch zone (a collider on the plane z = 0) whose relay drives the drag line, as levels wire it.
const char* kScene = R"({"entities": [
  {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
  {"name": "TouchZone", "position": [0, 0, 0.5], "scale": [20, 40, 1], "components": [
    {"type": "BoxCollider"},
    {"type": "PointerEventRelay", "useDragThreshold": false, "events": [
      {"event": "down", "target": {"ref": 5}, "method": "OnPress"},
      {"event": "drag", "target": {"ref": 5}, "method": "OnDrag"},
      {"event": "up", "target": {"ref": 5}, "method": "OnRelease"}]}]},
  {"name": "Drag", "components": [
    {"type": "Gameplay.DragController", "id": 5, "firstPoint": {"ref": 6}, "secondPoint": {"ref": 7},
     "lineRenderer": {"ref": 8}, "dragThreshold": 20,
     "showWhileDragging": true},
    {"type": "LineRenderer", "id": 8, "materials": [{"shader": "Unlit", "color": [0.2, 0.8, 1, 1]}]}],
   "children": [
    {"name": "Start", "id": 6, "components": [{"type": "MeshFilter", "mesh": "Sphere"},
                                             {"type": "MeshRenderer"}]},
    {"name": "End", "id": 7}]}]})";

// Each test gets its own load of the scene. A failed ASSERT in SetUp keeps the test body from
// running, so tests use drag and line without null checks.
class Drag : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        LogCapture log;
        ASSERT_NE(World::Get().scenes().LoadSceneFromText("Drag", kScene, LoadSceneMode::Additive), nullptr);
        // The message is built only when the check fails, so Lines()[0] is not read from an empty
        // log.
        ASSERT_EQ(log.Count(LogLevel::Error), 0u) << log.Lines()[0].text;
        Frames(1);
        drag = FindObjectOfType<DragController>(true);
        ASSERT_NE(drag, nullptr);
        line = drag->lineRenderer.Get();
        ASSERT_NE(line, nullptr);
    }
    Vector2 ScreenOf(Vector3 world) {
        Vector3 s = Camera::main()->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    // Sends one event and runs a frame, so a following check sees its effect. Two calls in a row
    // are therefore two frames, not one batch.
    void Finger(T type, int id, Vector3 world) {
        Pointer(type, id, ScreenOf(world));
        Frames(1);
    }
    bool Shown() const { return line->enabled() && drag->firstPoint->activeSelf(); }

    // Both belong to the loaded scene; the fixture only borrows them.
    DragController* drag = nullptr;
    LineRenderer* line = nullptr;
};

TEST_F(Drag, ATapShowsNothingAndADragPastTheThresholdDrawsFromThePressPoint) {
    EXPECT_EQ(line->positionCount(), 2);
    EXPECT_FALSE(line->useWorldSpace);
    EXPECT_FALSE(Shown());

    // A tap, and a wobble inside the threshold: no line.
    Finger(T::Down, 0, {1, 1, 0});
    EXPECT_FALSE(Shown());
    EXPECT_NEAR(drag->firstPoint->transform().position().x, 1, 1e-3f);
    // 0.02 world units of movement stay under the scene's dragThreshold of 20, so the press is
    // still a tap.
    Finger(T::Move, 0, {1.02f, 1, 0});
    EXPECT_FALSE(drag->isDragging);
    EXPECT_FALSE(Shown());
    Finger(T::Up, 0, {1.02f, 1, 0});
    EXPECT_FALSE(Shown());

    // The mouse drags like a finger; the line runs from the press point to the pointer.
    Finger(T::Down, -1, {-1, -2, 0});
    Finger(T::Move, -1, {1, 2, 0});
    EXPECT_TRUE(drag->isDragging);
    EXPECT_TRUE(Shown());
    // The offset is pointer minus press point: 1 - (-1) = 2 in x and 2 - (-2) = 4 in y. It covers
    // the whole way from the press, with no part taken off for the threshold.
    EXPECT_NEAR(drag->DragOffset().x, 2, 1e-3f);
    EXPECT_NEAR(drag->DragOffset().y, 4, 1e-3f);
    EXPECT_NEAR(line->positions[0].x, -1, 1e-3f);
    EXPECT_NEAR(line->positions[1].x, 1, 1e-3f);
    EXPECT_NEAR(line->positions[1].y, 2, 1e-3f);
    Finger(T::Up, -1, {1, 2, 0});
    EXPECT_FALSE(drag->isDragging);
    EXPECT_FALSE(Shown());
}

TEST_F(Drag, DrivenByCodeTheLineStaysAsItsUserShowsIt) {
    Entity* e = Entity::Create("Joystick");
    // Kept inactive until its points and line are assigned, so the controller does not wake with
    // empty references. showWhileDragging is not set here, while the scene turns it on.
    e->SetActive(false);
    auto* ownLine = e->AddComponent<LineRenderer>();
    auto* code = e->AddComponent<DragController>();
    code->firstPoint = Entity::Create("A", e);
    code->secondPoint = Entity::Create("B", e);
    code->lineRenderer = ownLine;
    e->SetActive(true);
    code->SetPosition({1, 0, 0});
    code->SetOffset({0, 2, 0});
    EXPECT_TRUE(ownLine->enabled());
    EXPECT_TRUE(code->firstPoint->activeSelf());
    // The line's end is position plus offset: (1, 0, 0) + (0, 2, 0) = (1, 2, 0).
    EXPECT_EQ(ownLine->positions[1], (Vector3{1, 2, 0}));
}

TEST_F(Drag, OffsetAndColourByCode) {
    drag->SetPosition({2, 3, 0});
    drag->SetOffset({1, -1, 0});
    // (2, 3, 0) + (1, -1, 0) = (3, 2, 0), and the end point's entity and the line's second
    // position must agree on it.
    EXPECT_EQ(drag->secondPoint->transform().position(), (Vector3{3, 2, 0}));
    EXPECT_EQ(line->positions[1], (Vector3{3, 2, 0}));

    ASSERT_NE(drag->material, nullptr);
    EXPECT_EQ(drag->material, line->material());  // the renderer's own copy
    EXPECT_EQ(drag->lastColor, (Color{0.2f, 0.8f, 1, 1}));
    uint64_t version = drag->material->version();
    drag->SetColor({0.2f, 0.8f, 1, 1});
    // Setting the colour the material already has must leave its version alone; only the different
    // colour below may change it.
    EXPECT_EQ(drag->material->version(), version);
    drag->SetColor({1, 0, 0, 1});
    EXPECT_EQ(drag->material->GetColor("_Color"), (Color{1, 0, 0, 1}));
    EXPECT_NE(drag->material->version(), version);
}

}  // namespace
