#pragma once
// Polling view of the touch screen for code that does not take the event system's pointer callbacks. On a
// desktop the mouse counts as the one finger while no real finger is down. index is the position in the list
// of current touches (0 = first finger); only GetTouchDown checks it against TouchCount.
#include "engine/core/Math.h"

class InputWrapper {
public:
    static int TouchCount();
    static bool IsTouchOnScreen(int index = 0);
    static bool GetTouchDown(int index = 0);
    // Also true in the frame the system cancels the touch.
    static bool GetTouchUp(int index = 0);
    // Screen pixels, y up, z = 0.
    static engine::Vector3 GetTouchPosition(int index = 0);
    static bool IsPointerOverWidget(int index = 0);
    static engine::Vector3 GetWorldTouchPosition(int index = 0);
    // The main camera's screen-to-world point at the depth of the plane z = 0 (position.z is ignored); the
    // screen point itself when there is no main camera.
    static engine::Vector3 ConvertToWorldPoint(engine::Vector3 position);
};
