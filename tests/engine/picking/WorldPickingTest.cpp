/*
 * Checks who takes a pointer press when 3D colliders, 2D colliders, screen widgets and world
 * canvases lie under the same screen point. The fixture sets up a main camera, and tests turn
 * world points into screen points through it, send Down, Move and Up, run a frame and look at the
 * outcome. A Target on each collider appends its entity's name, the event and its data to one
 * shared list, which has to be cleared between presses. Several case tables reset the world and
 * call SetUp again, so that each case begins with a new camera and an empty list.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Layers.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Physics.h"
#include "engine/picking/PointerRaycaster.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/EventSystemHandler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/WorldRaycaster.h"
#include "tests/support/UIFixture.h"

using namespace engine;

namespace {

// Holds the event data by value, so a test can still read it after later events have changed the
// original.
struct Noted {
    std::string who, what;
    PointerEventData data;
};
// Shared by all targets, as they have no link to the fixture. SetUp and Tap clear it.
std::vector<Noted> noted;

struct Target : Component, IPointerDownHandler, IDragHandler, IPointerUpHandler {
    void OnPointerDown(PointerEventData& d) override { noted.push_back({entity().name(), "down", d}); }
    void OnDrag(PointerEventData& d) override { noted.push_back({entity().name(), "drag", d}); }
    void OnPointerUp(PointerEventData& d) override { noted.push_back({entity().name(), "up", d}); }
};

// A camera at z = -10 looking along +z (the installed picking, nothing replaced), and helpers that touch
// world points through it.
class WorldPicking : public UITest {
protected:
    // Also called directly by tests after World::Reset. It assigns camera anew, so it has to run
    // before ScreenOf or Tap is used in the new world.
    void SetUp() override {
        UITest::SetUp();
        noted.clear();
        // Stops before a camera is made if no world picking is installed, since the tests would
        // then fail for a reason unrelated to their cases.
        ASSERT_TRUE(WorldRaycaster::installed());
        Entity* cam = Entity::Create("Main Camera");
        cam->tag = "MainCamera";
        cam->transform().localPosition = {0, 0, -10};
        camera = cam->AddComponent<Camera>();
    }
    // Sets no size and relies on the default unit cube: a box at z has its front face, the one
    // towards the camera, at z - 0.5.
    Entity* Box3D(const char* name, Vector3 p, bool trigger = false, int layer = 0) {
        Entity* e = Entity::Create(name);
        e->layer = layer;
        e->transform().SetPosition(p);
        e->AddComponent<BoxCollider>()->isTrigger = trigger;
        e->AddComponent<Target>();
        return e;
    }
    // The 2D twin of Box3D. Its collider has no depth, so it is met at the entity's own z and not
    // half a unit before it.
    Entity* Box2D(const char* name, Vector3 p, bool trigger = false, int layer = 0) {
        Entity* e = Entity::Create(name);
        e->layer = layer;
        e->transform().SetPosition(p);
        e->AddComponent<BoxCollider2D>()->isTrigger = trigger;
        e->AddComponent<Target>();
        return e;
    }
    Vector2 ScreenOf(Vector3 world) const {
        Vector3 s = camera->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    // Who took a tap on the screen point over a world point ("" for nobody).
    std::string Tap(Vector3 world) {
        // Cleared at the start and not at the end, so a test can read the details of the tap from
        // noted until the next one.
        noted.clear();
        Down(0, ScreenOf(world));
        Up(0, ScreenOf(world));
        // Press and release are both queued before this single frame, which must deliver the two
        // in order; the first entry is then the receiver of the press.
        Frames(1);
        return noted.empty() ? "" : noted.front().who;
    }
    Camera* camera = nullptr;
};

}  // namespace

TEST_F(WorldPicking, ACollidersEntityGetsPointerEventsWithTheWorldPointsHit) {
    Entity* box = Box3D("Box", {0, 0, 0});
    Frames(1);
    // The screen point on the camera's axis: the press is expected to land at x = 0 and y = 0 on
    // the box.
    const Vector2 centre{270, 585};
    Down(0, centre);
    Frames(1);
    // Screen y grows upwards here, so adding 20 raises the hit point on the front face.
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
    // The front face of a unit box centred at z = 0.
    EXPECT_NEAR(drag.pointerPressRaycast.worldPosition.z, -0.5f, 1e-3);
    // The current ray moved up the box's front face with the finger.
    EXPECT_EQ(drag.pointerCurrentRaycast.entity.Get(), box);
    EXPECT_GT(drag.pointerCurrentRaycast.worldPosition.y, 0.05f);
    EXPECT_NEAR(drag.pointerCurrentRaycast.worldPosition.z, -0.5f, 1e-3);
    EXPECT_FALSE(EventSystem::Get().IsPointerOverWidget(-1));
}

TEST_F(WorldPicking, AWidgetInFrontBlocksTheWorldObject) {
    Entity* box = Box3D("Box", {0, 0, 0});
    Canvas* canvas = MakeCanvas();
    // Read as x, y, width and height, the panel is centred on 270, 585, the very point pressed
    // below.
    MakeWidget("Panel", &canvas->entity(), {200, 500, 140, 170});
    Down(-1, {270, 585});
    Frames(1);
    EXPECT_TRUE(noted.empty());
    EXPECT_TRUE(EventSystem::Get().IsPointerOverWidget(-1));
    Up(-1, {270, 585});
    Frames(1);

    // With the canvas switched off, the same press reaches the box, which shows that the panel
    // alone held it back.
    canvas->entity().SetActive(false);
    Down(-1, {270, 585});
    Frames(1);
    ASSERT_EQ(noted.size(), 1u);
    EXPECT_EQ(noted[0].data.pointerCurrentRaycast.entity.Get(), box);
}

TEST_F(WorldPicking, A2DColliderTakesThePressWhereTheRayMeetsItsPlane) {
    Box2D("Pin", {1, 2, 3});
    // Taps off the pin's centre but inside its half size of 0.5, so the expected point must come
    // from the ray meeting the plane and not from the entity's position.
    EXPECT_EQ(Tap({1.2f, 2.3f, 3}), "Pin");
    Vector3 p = noted.front().data.pointerPressRaycast.worldPosition;
    EXPECT_NEAR(p.x, 1.2f, 1e-3);
    EXPECT_NEAR(p.y, 2.3f, 1e-3);
    EXPECT_NEAR(p.z, 3.0f, 1e-3);
    EXPECT_NEAR(noted.front().data.pointerPressRaycast.distance, 13.0f, 0.05f);
    EXPECT_EQ(Tap({2, 2, 3}), "");  // beside it
}

TEST_F(WorldPicking, TheNearestColliderAlongTheRayWinsWhetherItIs3DOr2D) {
    struct Case {
        const char* name;
        float z3D, z2D;
        const char* winner;
    };
    // The box's front faces are at z = -2.5 and 1.5 against pins at 0 and -1, so each kind of
    // collider wins once.
    const Case cases[] = {
        {"3D in front", -2, 0, "Box"},
        {"2D in front", 2, -1, "Pin"},
    };
    for (const Case& c : cases) {
        World::Reset();
        SetUp();
        Box3D("Box", {0, 0, c.z3D});
        Box2D("Pin", {0, 0, c.z2D});
        EXPECT_EQ(Tap({0, 0, 0}), c.winner) << c.name;
    }
}

// A trigger in front of a touch zone: passed through unless the raycaster opts in.
TEST_F(WorldPicking, TriggersArePassedThroughUnlessTheRaycasterOptsIn) {
    struct Case {
        const char* name;
        bool trigger2D;
        int raycaster;  // 0 none (the main camera's defaults), 1 with hitTriggers off, 2 with it on
        const char* winner;
    };
    const Case cases[] = {
        {"3D trigger, no raycaster", false, 0, "Zone"}, {"2D trigger, no raycaster", true, 0, "Zone"},
        {"3D trigger, raycaster", false, 1, "Zone"},    {"2D trigger, raycaster", true, 1, "Zone"},
        {"3D trigger, opted in", false, 2, "Veil"},     {"2D trigger, opted in", true, 2, "Veil"},
    };
    for (const Case& c : cases) {
        World::Reset();
        SetUp();
        // Its front face is at z = 1.5, behind the veil at 0 or, for the 3D veil, -0.5. The zone
        // can therefore win only if the ray goes on past the trigger.
        Box3D("Zone", {0, 0, 2});
        if (c.trigger2D)
            Box2D("Veil", {0, 0, 0}, true);
        else
            Box3D("Veil", {0, 0, 0}, true);
        // Case 0 adds no component at all, so the camera's defaults are tested apart from a
        // raycaster whose hitTriggers is off.
        if (c.raycaster) camera->entity().AddComponent<PointerRaycaster>()->hitTriggers = c.raycaster == 2;
        EXPECT_EQ(Tap({0, 0, 0}), c.winner) << c.name;
    }
}

TEST_F(WorldPicking, EventAndCullingMasksChooseTheLayersThatTakePointers) {
    const int item = Layers::NameToLayer("Item");
    struct Case {
        const char* name;
        int eventMask, cullingMask;
        const char* winner;
    };
    // As a mask, -1 has every bit set. Front is nearer and on the Item layer, Back is on the
    // default layer, so leaving out Item by either mask must let the press through to Back.
    const Case cases[] = {
        {"everything", -1, -1, "Front"},
        {"event mask without Item", Layers::GetMask({"Default"}), -1, "Back"},
        {"culling mask without Item", -1, ~(1 << item), "Back"},
        {"event mask of Item only", Layers::GetMask({"Item"}), -1, "Front"},
        {"nothing", 0, -1, ""},
    };
    for (const Case& c : cases) {
        World::Reset();
        SetUp();
        Box3D("Back", {0, 0, 3});
        Box2D("Front", {0, 0, 0}, false, item);
        camera->cullingMask = c.cullingMask;
        camera->entity().AddComponent<PointerRaycaster>()->eventMask = c.eventMask;
        EXPECT_EQ(Tap({0, 0, 0}), c.winner) << c.name;
    }
    // The layer named "Ignore Raycast" never takes pointers.
    World::Reset();
    SetUp();
    Box3D("Hidden", {0, 0, 0}, false, Physics::kIgnoreRaycastLayer);
    EXPECT_EQ(Tap({0, 0, 0}), "");
}

TEST_F(WorldPicking, TheCameraDrawnOnTopPicksFirstAndOnlyCamerasWithARaycasterPick) {
    // A second camera drawn over the main one sees only the Item layer, from the other side.
    const int item = Layers::NameToLayer("Item");
    Entity* overlay = Entity::Create("Overlay");
    // Placed at z = 10 and turned half way round, so it looks back along -z. World origin lies on
    // the axis of both cameras, which lets one tap serve for either.
    overlay->transform().localPosition = {0, 0, 10};
    overlay->transform().localRotation = math::Euler({0, 180, 0});
    auto* top = overlay->AddComponent<Camera>();
    top->depth = 1;
    top->cullingMask = 1 << item;
    Box3D("Board", {0, 0, 0});
    // Seen from the main camera it is hidden behind Board, so a tap that returns Marker must have
    // been picked by the overlay.
    Box2D("Marker", {0, 0, 5}, false, item);
    EXPECT_EQ(Tap({0, 0, 0}), "Board");  // no raycaster anywhere: the main camera picks
    overlay->AddComponent<PointerRaycaster>();
    EXPECT_EQ(Tap({0, 0, 0}), "Marker");  // the overlay has one: it alone picks
    camera->entity().AddComponent<PointerRaycaster>();
    EXPECT_EQ(Tap({0, 0, 0}), "Marker");  // drawn on top, it picks first
    // The overlay keeps its raycaster but has no layer left to hit, so the press has to fall
    // through to the main camera.
    top->cullingMask = 0;
    EXPECT_EQ(Tap({0, 0, 0}), "Board");  // it sees nothing: the one below picks
}

namespace {

// A world canvas 2 x 2 metres (200 units at 0.01) at p, facing the camera, holding one full-size button.
Button* WorldButton(const char* name, Vector3 p, std::vector<std::string>& clicks) {
    Entity* sign = Entity::Create((std::string(name) + "Canvas").c_str());
    sign->transform().SetPosition(p);
    sign->transform().localScale = Vector3(0.01f);
    sign->AddComponent<RectTransform>()->sizeDelta = {200, 200};
    sign->AddComponent<Canvas>()->renderMode = CanvasRenderMode::WorldSpace;
    Entity* e = Entity::Create(name, sign);
    auto* rt = e->AddComponent<RectTransform>();
    // Anchors at the parent's corners with no extra size stretch the button over the whole canvas.
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->sizeDelta = {0, 0};
    e->AddComponent<Image>();
    auto* button = e->AddComponent<Button>();
    // The listener keeps a reference to clicks and the bare name pointer, so both must outlive the
    // button; callers pass a local vector of the test and string literals.
    button->onClick.AddListener([&clicks, name] { clicks.push_back(name); });
    return button;
}

}  // namespace

TEST_F(WorldPicking, AWorldCanvasButtonTakesTheClickUnlessACollidersNearerAlongTheRay) {
    std::vector<std::string> clicks;
    Box3D("Box", {0, 0, 0});                          // z -0.5 .. 0.5
    WorldButton("Front", {0, 1, -1}, clicks);         // y 0 .. 2, before the box
    WorldButton("Behind", {0, -0.5f, 1.5f}, clicks);  // y -1.5 .. 0.5, behind the box
    Frames(1);

    struct Case {
        const char* where;
        Vector3 point;  // a world point whose screen point is tapped
        const char* pressed;
        const char* clicked;
    };
    // Rays fan out from z = -10, so a point's height changes with depth. The one through y = -0.3
    // on the box's face reaches y = -0.36 at the back button, still inside it, so the box has to
    // win by distance. The one aimed at y = -1.3 on the back button passes the box's face at about
    // -1.07, below its edge at -0.5.
    const Case cases[] = {
        {"the front button over the box", {0, 0.2f, -1}, "Front", "Front"},
        {"the front button above the box", {0, 1.5f, -1}, "Front", "Front"},
        {"the box over the back button", {0, -0.3f, -0.5f}, "Box", ""},
        {"the back button below the box", {0, -1.3f, 1.5f}, "Behind", "Behind"},
        {"nothing", {3, 0, 0}, "", ""},
    };
    for (const Case& c : cases) {
        // Adds the case's description to any failure in this round of the loop.
        SCOPED_TRACE(c.where);
        clicks.clear();
        noted.clear();
        // Press and release get a frame each, unlike in Tap, so the press can be examined while
        // the pointer is still down.
        Down(0, ScreenOf(c.point));
        Frames(1);
        const PointerEventData* d = EventSystem::Get().GetPointer(0);
        ASSERT_NE(d, nullptr);
        // Empty when the ray met nothing, which is the expected result of the last case.
        Entity* hit = d->pointerPressRaycast.entity.Get();
        EXPECT_EQ(hit ? hit->name() : "", c.pressed);
        Up(0, ScreenOf(c.point));
        Frames(1);
        // For the box, the press is taken but no button is clicked, so the list must stay empty
        // even though a button lies behind it.
        EXPECT_EQ(clicks.empty() ? "" : clicks.front(), c.clicked);
        EXPECT_LE(clicks.size(), 1u);
    }
}
