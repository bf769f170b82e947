// The first level's gesture hint: the hand shows its gesture along its path in a loop, and the first touch
// sends it away for good.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/UIFixture.h"
#include "ui/GestureHint.h"

using namespace engine;

namespace {

class GestureHintTest : public UITest {
protected:
    GestureHint* Make(GestureHint::KIND kind, std::vector<Vector2> path) {
        engine::Canvas* canvas = MakeCanvas();
        auto* hint = canvas->entity().AddComponent<GestureHint>();
        hint->kind = kind;
        hint->path = std::move(path);
        hint->hand = MakeWidget("Hand", &canvas->entity(), {0, 0, 96, 120})->GetComponent<RectTransform>();
        hint->touchMark =
            MakeWidget("Mark", &canvas->entity(), {0, 0, 80, 80})->GetComponent<RectTransform>();
        return hint;
    }
    // A window point (y down) in the 540 x 1170 canvas (y up).
    static Vector2 OnCanvas(Vector2 window) { return {window.x, 1170 - window.y}; }
};

TEST_F(GestureHintTest, TheHandShowsItsGestureAlongItsPathAgainAndAgain) {
    struct Case {
        GestureHint::KIND kind;
        std::vector<Vector2> path;
        Vector2 pressedAt;  // where the finger goes down
        Vector2 liftedAt;   // and where it lifts
    } cases[] = {
        {GestureHint::KIND::TAP, {{270, 800}}, {270, 800}, {270, 800}},
        {GestureHint::KIND::PULL, {{380, 760}, {290, 810}}, {380, 760}, {290, 810}},
        {GestureHint::KIND::DRAG, {{100, 900}, {440, 900}}, {100, 900}, {440, 900}},
        {GestureHint::KIND::STROKE, {{200, 760}, {320, 760}, {200, 950}, {340, 950}}, {200, 760}, {340, 950}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        GestureHint* hint = Make(c.kind, c.path);
        const float period = hint->loopTime + hint->restTime;
        // Through one showing: where the finger is when it goes down and just before it lifts.
        bool wasPressed = false;
        Vector2 down{-1, -1}, last{-1, -1};
        for (float t = 0; t < hint->loopTime; t += 1.0f / 120) {
            bool pressed = false;
            const Vector2 at = hint->FingerAt(t, pressed);
            if (pressed && !wasPressed) down = at;
            if (pressed) last = at;
            wasPressed = pressed;
        }
        EXPECT_NEAR(down.x, c.pressedAt.x, 2);
        EXPECT_NEAR(down.y, c.pressedAt.y, 2);
        EXPECT_NEAR(last.x, c.liftedAt.x, 2);
        EXPECT_NEAR(last.y, c.liftedAt.y, 2);
        // The next showing is the same.
        bool a = false, b = false;
        const Vector2 now = hint->FingerAt(0.5f * hint->loopTime, a);
        const Vector2 later = hint->FingerAt(0.5f * hint->loopTime + period, b);
        EXPECT_EQ(a, b);
        EXPECT_NEAR(glm::length(now - later), 0, 0.01f);
        // On screen the hand's fingertip is where the finger is, the touch mark shown only while pressed.
        Frames(static_cast<int>(0.5f * hint->loopTime * 60));
        bool pressed = false;
        const Vector2 expected = OnCanvas(hint->FingerAt(0.5f * hint->loopTime, pressed));
        EXPECT_NEAR(glm::length(hint->hand->anchoredPosition - expected), 0, 8);
        EXPECT_EQ(hint->touchMark->entity().activeSelf(), pressed);
        EXPECT_FALSE(hint->dismissed());
        Entity::DestroyImmediate(&hint->entity());
    }
}

TEST_F(GestureHintTest, TheFirstTouchAnywhereHidesItForTheRestOfTheLevel) {
    GestureHint* hint = Make(GestureHint::KIND::PULL, {{380, 760}, {290, 810}});
    Frames(30);
    ASSERT_TRUE(hint->entity().activeSelf());
    Down(0, {60, 100});  // far from the hand
    Frames(1);
    EXPECT_TRUE(hint->dismissed());
    EXPECT_FALSE(hint->entity().activeSelf());
    Up(0, {60, 100});
    Frames(200);  // more than a loop
    EXPECT_FALSE(hint->entity().activeSelf());
}

}  // namespace
