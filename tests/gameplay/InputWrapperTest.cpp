/*
 * Feeds pointer events into the engine and reads them back through static polling calls. Each
 * event is followed by a frame, because the wrapper reports the state of the current frame. Down
 * and up are phases that pass with the next frame, so the number of frames between an event and a
 * check matters. The last test adds a widget and a camera to cover hit testing and the conversion
 * from screen to world.
 */
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "gameplay/InputWrapper.h"
#include "tests/support/UIFixture.h"

using namespace engine;
using T = PointerEvent::Type;

namespace {

class Touches : public UITest {
protected:
    // Only sends the event. Unlike a helper that also steps, it leaves the frame to the test,
    // which can then watch a phase begin and end.
    static void Finger(T type, int id, Vector2 screen) { Pointer(type, id, screen); }
};

TEST_F(Touches, OneFingerDownMoveAndUp) {
    EXPECT_EQ(InputWrapper::TouchCount(), 0);
    EXPECT_FALSE(InputWrapper::IsTouchOnScreen(0));
    EXPECT_FALSE(InputWrapper::GetTouchDown(0));
    EXPECT_FALSE(InputWrapper::GetTouchUp(0));

    Finger(T::Down, 0, {100, 200});
    Frames(1);
    EXPECT_EQ(InputWrapper::TouchCount(), 1);
    EXPECT_TRUE(InputWrapper::IsTouchOnScreen(3));  // the index is not used
    EXPECT_TRUE(InputWrapper::GetTouchDown(0));
    EXPECT_FALSE(InputWrapper::GetTouchDown(1));  // one finger only
    EXPECT_EQ(InputWrapper::GetTouchPosition(0), (Vector3{100, 200, 0}));

    Finger(T::Move, 0, {120, 260});
    Frames(1);
    // The finger is still down, but its down phase belonged to the earlier frame.
    EXPECT_FALSE(InputWrapper::GetTouchDown(0));
    EXPECT_FALSE(InputWrapper::GetTouchUp(0));
    EXPECT_EQ(InputWrapper::GetTouchPosition(0), (Vector3{120, 260, 0}));

    Finger(T::Up, 0, {120, 260});
    Frames(1);
    EXPECT_TRUE(InputWrapper::GetTouchUp(0));
    // The up phase lasts one frame; after this one the touch is gone from the count too.
    Frames(1);
    EXPECT_EQ(InputWrapper::TouchCount(), 0);
    EXPECT_FALSE(InputWrapper::GetTouchUp(0));
}

TEST_F(Touches, ACancelledTouchEndsAndTheSecondFingerHasItsOwnPhase) {
    Finger(T::Down, 0, {10, 10});
    Frames(1);
    Finger(T::Down, 1, {300, 300});
    Frames(1);
    EXPECT_EQ(InputWrapper::TouchCount(), 2);
    // Finger 0 went down a frame earlier, so only finger 1 is in its down phase.
    EXPECT_FALSE(InputWrapper::GetTouchDown(0));
    EXPECT_TRUE(InputWrapper::GetTouchDown(1));
    EXPECT_EQ(InputWrapper::GetTouchPosition(1), (Vector3{300, 300, 0}));
    Finger(T::Cancel, 0, {10, 10});
    Frames(1);
    // A cancel reads as an up, so code waiting for the release is not left hanging.
    EXPECT_TRUE(InputWrapper::GetTouchUp(0));
    EXPECT_FALSE(InputWrapper::GetTouchUp(1));
}

TEST_F(Touches, TheMouseIsTheFingerWhenNoFingerIsDown) {
    // Id -1 is the mouse, yet it is read at index 0 like a first finger.
    Finger(T::Down, -1, {50, 60});
    Frames(1);
    EXPECT_EQ(InputWrapper::TouchCount(), 1);
    EXPECT_TRUE(InputWrapper::GetTouchDown(0));
    EXPECT_EQ(InputWrapper::GetTouchPosition(0), (Vector3{50, 60, 0}));
    Finger(T::Move, -1, {70, 60});
    Frames(1);
    EXPECT_FALSE(InputWrapper::GetTouchDown(0));
    EXPECT_EQ(InputWrapper::GetTouchPosition(0), (Vector3{70, 60, 0}));
    Finger(T::Up, -1, {70, 60});
    Frames(1);
    EXPECT_TRUE(InputWrapper::GetTouchUp(0));
    Frames(1);
    EXPECT_EQ(InputWrapper::TouchCount(), 0);
}

TEST_F(Touches, OverAWidgetAndTheWorldPointOnThePlaneZZero) {
    MakeWidget("Button", &MakeCanvas()->entity(), {0, 0, 200, 200});
    Finger(T::Down, 0, {100, 100});
    Frames(1);
    EXPECT_TRUE(InputWrapper::IsPointerOverWidget(0));
    // The finger stays down and leaves the 200 by 200 widget, so the answer follows its current
    // position, not where it was pressed.
    Finger(T::Move, 0, {400, 800});
    Frames(1);
    EXPECT_FALSE(InputWrapper::IsPointerOverWidget(0));

    Entity* cam = Entity::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().SetPosition({1, 2, -10});
    auto* camera = cam->AddComponent<Camera>();
    Frames(1);
    // The z of 99 must have no effect. The screen centre looks straight ahead from the camera at
    // (1, 2, -10) and meets the plane z = 0 at (1, 2, 0).
    Vector3 centre{camera->pixelRect().width / 2, camera->pixelRect().height / 2, 99};
    Vector3 world = InputWrapper::ConvertToWorldPoint(centre);
    EXPECT_NEAR(world.x, 1, 1e-4f);
    EXPECT_NEAR(world.y, 2, 1e-4f);
    EXPECT_NEAR(world.z, 0, 1e-4f);
    // Finger 0 was never lifted, so this converts its last position, (400, 800).
    Vector3 touched = InputWrapper::GetWorldTouchPosition(0);
    EXPECT_NEAR(touched.z, 0, 1e-4f);
    EXPECT_GT(touched.x, 1);  // right of the centre
}

}  // namespace
