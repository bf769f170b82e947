/*
 * Sends touches and mouse presses at a box in the 3D world and checks which pointer events reach
 * it. SetUp installs a raycast function that turns a screen point into a physics hit, and the
 * Target on the box records what it receives in a shared list. The tests then compare that list
 * with the gesture, once with nothing in front and once with a widget covering the box.
 */
#include <gtest/gtest.h>

#include "UIFixture.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/EventSystemHandler.h"
#include "engine/ui/WorldRaycaster.h"

using namespace engine;

namespace {

// Holds the event data by value, so each entry keeps the state at its own moment even if the event
// object changes later.
struct Noted {
    std::string what;
    PointerEventData data;
};
// Outlives a single test, so SetUp has to empty it.
std::vector<Noted> noted;

struct Target : Component, IPointerDownHandler, IDragHandler, IPointerUpHandler {
    void OnPointerDown(PointerEventData& d) override { noted.push_back({"down", d}); }
    void OnDrag(PointerEventData& d) override { noted.push_back({"drag", d}); }
    void OnPointerUp(PointerEventData& d) override { noted.push_back({"up", d}); }
};

// The wiring the app does: a ray from the main camera into the physics world.
bool CastFromMainCamera(Vector2 screen, WorldHit& hit) {
    Camera* cam = Camera::main();
    RaycastHit h;
    // The camera is tested first because the ray is built from it. On a miss the function returns
    // before writing to hit.
    if (!cam || !Physics::Raycast(cam->ScreenPointToRay({screen.x, screen.y, 0}), h, cam->farClipPlane))
        return false;
    hit = {h.entity, h.point, h.normal, h.distance};
    return true;
}

class WorldPicking : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        noted.clear();
        WorldRaycaster::Set(CastFromMainCamera);
        Entity* cam = Entity::Create("Main Camera");
        cam->tag = "MainCamera";
        // Ten units in front of the box at the origin, so the ray through the screen centre meets
        // its near face at z = -0.5.
        cam->transform().localPosition = {0, 0, -10};
        cam->AddComponent<Camera>();
        box = Entity::Create("Box");
        box->AddComponent<BoxCollider>();
        box->AddComponent<Target>();
        Frames(1);
    }
    void TearDown() override {
        // Removes the raycast function, so tests that run later do not cast into this world.
        WorldRaycaster::Clear();
        UITest::TearDown();
    }
    Entity* box = nullptr;
};

}  // namespace

TEST_F(WorldPicking, ACollidersEntityGetsPointerEventsWithTheWorldPointsHit) {
    const Vector2 centre{270, 585};
    Down(0, centre);
    Frames(1);
    Move(0, centre + Vector2{0, 20});
    Frames(1);
    Up(0, centre + Vector2{0, 20});
    Frames(1);

    ASSERT_EQ(noted.size(), 3u);
    EXPECT_EQ(noted[0].what, "down");
    EXPECT_EQ(noted[1].what, "drag");
    EXPECT_EQ(noted[2].what, "up");
    const PointerEventData& drag = noted[1].data;
    EXPECT_EQ(drag.pointerPress.Get(), box);
    EXPECT_FALSE(drag.pointerPressRaycast.isWidget);
    EXPECT_NEAR(drag.pointerPressRaycast.worldPosition.x, 0, 1e-3);
    EXPECT_NEAR(drag.pointerPressRaycast.worldPosition.y, 0, 1e-3);
    // The press point stays where the finger went down, although the drag has moved on by 20
    // pixels.
    EXPECT_NEAR(drag.pointerPressRaycast.worldPosition.z, -0.5f, 1e-3);
    // The current ray moved up the box's front face with the finger.
    EXPECT_EQ(drag.pointerCurrentRaycast.entity.Get(), box);
    EXPECT_GT(drag.pointerCurrentRaycast.worldPosition.y, 0.05f);
    EXPECT_NEAR(drag.pointerCurrentRaycast.worldPosition.z, -0.5f, 1e-3);
    EXPECT_FALSE(EventSystem::Get().IsPointerOverGameObject(-1));
}

TEST_F(WorldPicking, AWidgetInFrontBlocksTheWorldObject) {
    Canvas* canvas = MakeCanvas();
    // Spans 200 to 340 across and 500 to 670 down the other axis, so the press at (270, 585) hits
    // its exact centre.
    MakeWidget("Panel", &canvas->entity(), {200, 500, 140, 170});
    Down(-1, {270, 585});
    Frames(1);
    EXPECT_TRUE(noted.empty());
    EXPECT_TRUE(EventSystem::Get().IsPointerOverGameObject(-1));
    Up(-1, {270, 585});
    Frames(1);

    // With the canvas inactive, the same press has to reach the box. It is not released, so just
    // one event is recorded.
    canvas->entity().SetActive(false);
    Down(-1, {270, 585});
    Frames(1);
    ASSERT_EQ(noted.size(), 1u);
    EXPECT_EQ(noted[0].data.pointerCurrentRaycast.entity.Get(), box);
}
