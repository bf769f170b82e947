/*
 * Answers touch questions by polling Input afresh on each call, with no state of its own. Real
 * touches come first; TouchAt falls back to mouse button 0 only when there are none. The queries
 * build on TouchCount and TouchAt, and the world position is the screen position passed through
 * ConvertToWorldPoint.
 */
#include "gameplay/InputWrapper.h"

#include "engine/core/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"

using engine::Input;
using engine::Touch;
using engine::Vector3;

namespace {

// The mouse as a touch (finger id -1), when it is held or was released in this frame.
bool MouseTouch(Touch& out) {
    bool down = Input::GetMouseButtonDown(0), held = Input::GetMouseButton(0),
         up = Input::GetMouseButtonUp(0);
    if (!held && !up) return false;
    Vector3 p = Input::mousePosition();
    out.fingerId = -1;
    out.position = {p.x, p.y};
    // Release is tested before press, so a click that starts and ends within one frame reads as
    // Ended.
    out.phase = up ? Touch::Phase::Ended : down ? Touch::Phase::Began : Touch::Phase::Moved;
    return true;
}

bool TouchAt(int index, Touch& out) {
    if (Input::touchCount() > 0) {
        if (index < 0 || index >= Input::touchCount()) return false;
        out = Input::GetTouch(index);
        return true;
    }
    // The mouse answers to index 0 alone.
    return index == 0 && MouseTouch(out);
}

}  // namespace

int InputWrapper::TouchCount() {
    if (int n = Input::touchCount(); n > 0) return n;
    Touch mouse;
    return MouseTouch(mouse) ? 1 : 0;
}

bool InputWrapper::IsTouchOnScreen(int) {
    return TouchCount() > 0;
}

bool InputWrapper::GetTouchDown(int index) {
    Touch t;
    return index < TouchCount() && TouchAt(index, t) && t.phase == Touch::Phase::Began;
}

bool InputWrapper::GetTouchUp(int index) {
    Touch t;
    return TouchCount() > 0 && TouchAt(index, t) &&
           (t.phase == Touch::Phase::Ended || t.phase == Touch::Phase::Canceled);
}

Vector3 InputWrapper::GetTouchPosition(int index) {
    Touch t;
    if (!TouchAt(index, t)) return {0, 0, 0};
    return {t.position.x, t.position.y, 0};
}

bool InputWrapper::IsPointerOverWidget(int index) {
    Touch t;
    if (TouchCount() == 0 || !TouchAt(index, t)) return false;
    // The event system is asked by finger id, not by list index; the mouse passes -1.
    return engine::EventSystem::Get().IsPointerOverWidget(t.fingerId);
}

Vector3 InputWrapper::GetWorldTouchPosition(int index) {
    return ConvertToWorldPoint(GetTouchPosition(index));
}

Vector3 InputWrapper::ConvertToWorldPoint(Vector3 position) {
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return {position.x, position.y, 0};
    // A camera at z = -10 gives a depth of 10, which reaches z = 0 when it looks along +z.
    return camera->ScreenToWorldPoint({position.x, position.y, -camera->transform().position().z});
}
