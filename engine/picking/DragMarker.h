#pragma once
// Shows where the press and drag rays of a pointer hit the world: a marker entity moves to the current
// point and a two-point line runs from the press point to it. Bind a pointer relay's "down", "drag" and "up"
// to OnPress and OnDrag (the input demo does; handy for checking a level's touch zones). The last stroke stays
// shown until the next press.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/PointerEventData.h"

namespace engine {

class LineRenderer;

class DragMarker : public Component {
public:
    Ref<Entity> marker;      // follows the pointer
    Ref<LineRenderer> line;  // press point to current point, in world space
    int drags = 0;           // drag events taken since the last press

    void OnPress(const PointerEventData& data);
    void OnDrag(const PointerEventData& data);

private:
    void Place(Vector3 point);
};

}  // namespace engine
