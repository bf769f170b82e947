#pragma once
// Turns this frame's pointer events (Input::frameEvents) into handler calls, right after input is current
// (World::onInput), one event at a time in arrival order, so two fingers and a press and release in one frame
// all come through. Each event is ray cast: widgets first, top-most first (canvas order, then hierarchy
// order), then world objects through WorldRaycaster when no widget is hit.
//
//   down  : enter (if new), pointer-down up the hierarchy, initialize-potential-drag
//   move  : exit/enter as the hit changes; begin-drag once past pixelDragThreshold, then drag
//   up    : pointer-up on the pressed entity; click when released over the pressed entity (a drag by
//           another handler cancels the click); drop under the pointer and end-drag after a drag. A finger
//           that lifts also exits everything; the mouse keeps hovering.
//   cancel: like up, without click or drop.
//
// The drag threshold: a press becomes a drag once the pointer is pixelDragThreshold screen pixels (default
// 10) away from where it went down, so that a shaky tap still clicks. A drawing surface wants every pixel:
// its initialize-potential-drag handler clears PointerEventData::useDragThreshold for that press (a
// PointerEventRelay does it with "useDragThreshold": false), and the first move begins the drag.
// World objects are found by the installed WorldRaycaster hook (engine/picking: PointerRaycaster).
#include <map>
#include <optional>

#include "engine/core/Input.h"
#include "engine/core/Math.h"
#include "engine/ui/PointerEventData.h"

namespace engine {

class EventSystem {
public:
    static EventSystem& Get();

    float pixelDragThreshold = 10;  // screen pixels the pointer moves before a drag begins

    // Whether a widget that catches the pointer lies under the pointer's last position (a lifted finger is
    // over nothing). World objects do not count.
    bool IsPointerOverWidget(int pointerId = -1) const;
    // The pointer's state, or null when the pointer is unknown (a finger that is not down).
    const PointerEventData* GetPointer(int pointerId) const;

    // The top-most thing under a screen point: a widget, else a world object; an invalid result for nothing.
    RaycastResult Raycast(Vector2 screen) const;
    // The top-most widget under a screen point (no world objects).
    RaycastResult RaycastWidgets(Vector2 screen) const;

    // Runs this frame's events (the frame loop does this through World::onInput).
    void Process();
    void Reset();

private:
    EventSystem();
    void OnDown(PointerEventData& data);
    void OnMove(PointerEventData& data);
    void OnUp(PointerEventData& data, bool canceled);
    void HandleEnterExit(PointerEventData& data, Entity* newEnter);

    std::map<int, PointerEventData> pointers_;
};

}  // namespace engine
