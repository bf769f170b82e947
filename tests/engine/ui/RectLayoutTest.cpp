/*
 * Checks where UI rectangles end up, from anchors within a parent, through canvas scaling and
 * pointer hits, to stacking by a layout group. Rectangles are x, y, width, height with the origin
 * at the bottom left and y pointing up. The tests build small widget trees under a canvas and
 * compare canvas or screen rectangles with values worked out by hand. Layout positions are read
 * after an explicit Arrange call, while anchored ones are read straight after the fields are set.
 */
#include <gtest/gtest.h>

#include "tests/support/UIFixture.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/LayoutGroup.h"

using namespace engine;

namespace {

// Compares each component within 0.001, since scaling leaves rounding errors. These are non-fatal
// checks, so one wrong rectangle reports all its bad components under the given label and the
// remaining cases still run.
void ExpectRect(Rect actual, Rect expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3) << what;
    EXPECT_NEAR(actual.width, expected.width, 1e-3) << what;
    EXPECT_NEAR(actual.height, expected.height, 1e-3) << what;
}

}  // namespace

// The size is the anchor span times the parent's size plus the size delta, and the pivot lands on
// the anchor point plus the position. For the bottom strip the width is 400 - 40 = 360, the pivot
// sits at x = 40 + 200 = 240 and the left edge at 240 - 180 = 60; y is 100 + 20 = 120. Local scale
// then grows the box about its pivot, so 100 x 50 centred on (240, 400) becomes 200 x 100 starting
// at (140, 350).
TEST_F(UITest, AnchorsPlaceAWidgetInItsParent) {
    struct Case {
        const char* name;
        Vector2 anchorMin, anchorMax, pivot, position, size;
        Vector3 localScale;
        Rect expected;
    };
    // The parent panel covers (40, 100) to (440, 700) on a 540x1170 canvas.
    const Case cases[] = {
        {"centred",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {100, 50},
         {1, 1, 1},
         {190, 375, 100, 50}},
        {"stretched", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {1, 1, 1}, {40, 100, 400, 600}},
        {"stretched with insets",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {-20, -40},
         {1, 1, 1},
         {50, 120, 380, 560}},
        {"top-right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {50, 50}, {1, 1, 1}, {380, 640, 50, 50}},
        {"bottom strip", {0, 0}, {1, 0}, {0.5f, 0}, {0, 20}, {-40, 80}, {1, 1, 1}, {60, 120, 360, 80}},
        {"hung from the top-left", {0, 1}, {0, 1}, {0, 0}, {5, -100}, {30, 30}, {1, 1, 1}, {45, 600, 30, 30}},
        {"scaled about its pivot",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {100, 50},
         {2, 2, 1},
         {140, 350, 200, 100}},
    };
    Canvas* canvas = MakeCanvas();
    Entity* panel = MakeWidget("Panel", &canvas->entity(), {40, 100, 400, 600});
    for (const Case& c : cases) {
        Entity* e = Entity::Create(c.name, panel);
        auto* rt = e->AddComponent<RectTransform>();
        rt->anchorMin = c.anchorMin;
        rt->anchorMax = c.anchorMax;
        rt->pivot = c.pivot;
        rt->anchoredPosition = c.position;
        rt->sizeDelta = c.size;
        e->transform().localScale = c.localScale;
        ExpectRect(rt->canvasRect(), c.expected, c.name);
    }
}

// The local position is added on top of the anchored place: the panel moves from (40, 100) to (45,
// 50), and the child, 10 units in from its corner, moves to (55, 60). Sizes stay as they were.
TEST_F(UITest, LocalPositionOffsetsTheWidgetAndChildrenFollowTheirParent) {
    Canvas* canvas = MakeCanvas();
    Entity* panel = MakeWidget("Panel", &canvas->entity(), {40, 100, 400, 600});
    Entity* child = MakeWidget("Child", panel, {10, 10, 20, 20});
    panel->transform().localPosition = {5, -50, 0};  // what a "show" clip animates
    ExpectRect(panel->GetComponent<RectTransform>()->canvasRect(), {45, 50, 400, 600}, "panel");
    ExpectRect(child->GetComponent<RectTransform>()->canvasRect(), {55, 60, 20, 20}, "child");
}

// Match 0 scales by width / 540 and match 1 by height / 1170. A value of 0.5 takes the geometric
// mean, so 1620 x 1170 gives factors 3 and 1 and a scale of sqrt(3).
TEST_F(UITest, CanvasScalesTheReferenceLayoutToTheWindow) {
    struct Case {
        int width, height;
        CanvasScaleMode mode;
        float match;
        float expectedScale;
    };
    const Case cases[] = {
        {540, 1170, CanvasScaleMode::ScaleWithScreenSize, 0, 1},
        {1080, 2340, CanvasScaleMode::ScaleWithScreenSize, 0, 2},
        {1080, 2400, CanvasScaleMode::ScaleWithScreenSize, 0, 2},
        {1080, 2400, CanvasScaleMode::ScaleWithScreenSize, 1, 2400.0f / 1170},
        {1620, 1170, CanvasScaleMode::ScaleWithScreenSize, 0.5f, 1.7320508f},  // sqrt(3 * 1)
        {1080, 2340, CanvasScaleMode::ConstantPixelSize, 0, 1.5f},
    };
    Canvas* canvas = MakeCanvas();
    // Set for all the cases, but only the constant pixel size case takes its scale from it; the
    // others must ignore it.
    canvas->scaleFactor = 1.5f;
    Entity* button = MakeWidget("Button", &canvas->entity(), {100, 100, 100, 50});
    auto* rt = button->GetComponent<RectTransform>();
    for (const Case& c : cases) {
        Screen::SetResolution(c.width, c.height, false);
        canvas->uiScaleMode = c.mode;
        canvas->matchWidthOrHeight = c.match;
        std::string what = std::to_string(c.width) + "x" + std::to_string(c.height);
        float k = canvas->ScaleFactor();
        EXPECT_NEAR(k, c.expectedScale, 1e-4) << what;
        EXPECT_NEAR(canvas->size().x, c.width / k, 1e-2) << what;
        EXPECT_NEAR(canvas->size().y, c.height / k, 1e-2) << what;
        ExpectRect(rt->screenRect(), {100 * k, 100 * k, 100 * k, 50 * k}, what);
        // Screen (150k, 125k) is canvas (150, 125), which lies (50, 25) from the button's lower
        // left corner at (100, 100), whatever the scale.
        Vector2 local = rt->ScreenToLocal({150 * k, 125 * k});
        EXPECT_NEAR(local.x, 50, 1e-3) << what;
        EXPECT_NEAR(local.y, 25, 1e-3) << what;
    }
}

// The window is twice the reference size, so screen points are halved before the hit test. A test
// in raw pixels would get both points wrong: (300, 300) would miss the button and (150, 150) would
// hit it.
TEST_F(UITest, PointerHitsAreFoundInCanvasUnitsOnAScaledWindow) {
    Screen::SetResolution(1080, 2340, false);
    Canvas* canvas = MakeCanvas();
    MakeWidget("Button", &canvas->entity(), {100, 100, 100, 100});
    auto& events = EventSystem::Get();
    EXPECT_EQ(events.RaycastWidgets({300, 300}).entity->name(), "Button");  // canvas (150, 150)
    EXPECT_FALSE(events.RaycastWidgets({150, 150}).isValid());              // canvas (75, 75)
    EXPECT_NEAR(events.RaycastWidgets({300, 300}).worldPosition.x, 150, 1e-3);
}

TEST_F(UITest, LayoutGroupStacksChildrenWithPaddingSpacingAndAlignment) {
    Canvas* canvas = MakeCanvas();
    Entity* panel = MakeWidget("Panel", &canvas->entity(), {0, 0, 400, 600}, false);
    auto* layout = panel->AddComponent<LayoutGroup>();
    layout->axis = LayoutAxis::Vertical;
    layout->padding = {10, 10, 20, 0};  // left, right, top, bottom
    layout->spacing = 5;
    layout->childAlignment = TextAnchor::UpperCenter;
    Entity* a = MakeWidget("A", panel, {0, 0, 100, 50});
    Entity* hidden = MakeWidget("Hidden", panel, {0, 0, 100, 999});
    hidden->SetActive(false);
    Entity* b = MakeWidget("B", panel, {0, 0, 200, 100});
    b->GetComponent<RectTransform>()->pivot = {0.5f, 0.5f};  // the pivot does not move the laid-out box

    // Stacking runs down from the top: A starts at 600 - 20 - 50 = 530, and B at 530 - 5 - 100 =
    // 425. Centring uses the padded width, 10 to 390, whose middle is 200. The inactive child
    // takes neither height nor spacing, or its 999 units would push B far down.
    layout->Arrange(panel->GetComponent<RectTransform>()->rect());
    ExpectRect(a->GetComponent<RectTransform>()->canvasRect(), {150, 530, 100, 50}, "A");
    ExpectRect(b->GetComponent<RectTransform>()->canvasRect(), {100, 425, 200, 100}, "B");

    layout->axis = LayoutAxis::Horizontal;
    layout->childAlignment = TextAnchor::LowerRight;
    // The row is 100 + 5 + 200 = 305 wide and ends at 400 - 10 = 390, so A starts at 85 and B at
    // 85 + 105 = 190. Both rest on y = 0 because the bottom padding is 0.
    layout->Arrange(panel->GetComponent<RectTransform>()->rect());
    ExpectRect(a->GetComponent<RectTransform>()->canvasRect(), {85, 0, 100, 50}, "A in a row");
    ExpectRect(b->GetComponent<RectTransform>()->canvasRect(), {190, 0, 200, 100}, "B in a row");
}
