#pragma once
// What the event system tells pointer handlers. Positions are screen pixels with y up (Input::mousePosition's
// space); a hit's worldPosition is the world point on a collider, or for a widget the point in canvas units.
#include <vector>

#include "engine/core/Entity.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

struct RaycastResult {
    Ref<Entity> entity;  // the widget or world object under the pointer; null when nothing was hit
    Vector3 worldPosition{0, 0, 0};
    Vector3 worldNormal{0, 0, 0};
    float distance = 0;
    Vector2 screenPosition{0, 0};
    bool isWidget = false;  // a UI graphic (else a world object)
    int sortingOrder = 0;   // the widget's canvas order

    bool isValid() const { return entity.Get() != nullptr; }
};

struct PointerEventData {
    int pointerId = -1;  // mouse -1, fingers 0, 1, ...
    Vector2 position{0, 0};
    Vector2 delta{0, 0};  // since this pointer's previous event
    Vector2 pressPosition{0, 0};
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;

    Ref<Entity> pointerEnter;          // the hit entity the pointer is over
    Ref<Entity> pointerPress;          // the entity that took the press (or will take the click)
    Ref<Entity> rawPointerPress;       // the entity hit at the press, whether or not it handles it
    Ref<Entity> pointerDrag;           // the entity that takes drag events
    std::vector<Ref<Entity>> hovered;  // entities that had an enter and not yet an exit

    bool pressed = false;  // the pointer is down
    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;  // an initialize-potential-drag handler may clear it
    int clickCount = 0;            // presses in a row on the same entity, each within 0.3 s of the last
    double clickTime = 0;          // real time of the last press
    Ref<Entity> lastPress;

    bool IsPointerMoving() const { return delta.x != 0 || delta.y != 0; }
};

}  // namespace engine
