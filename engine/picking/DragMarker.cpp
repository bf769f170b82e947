/*
 * Draws the current stroke from pointer events: a press restarts the count and collapses the line
 * to a point, then drags over the pressed entity move the marker and the line's far end.
 */
#include "engine/picking/DragMarker.h"

#include "engine/core/Entity.h"
#include "engine/core/Fields.h"
#include "engine/render/LineRenderer.h"

namespace engine {

ZP_COMPONENT(DragMarker, "DragMarker") {
    type.Field("marker", &DragMarker::marker);
    type.Field("line", &DragMarker::line);
    type.Method("OnPress", &DragMarker::OnPress);
    type.Method("OnDrag", &DragMarker::OnDrag);
}

void DragMarker::OnPress(const PointerEventData& data) {
    drags = 0;
    Vector3 p = data.pointerPressRaycast.worldPosition;
    if (LineRenderer* l = line.Get()) {
        l->useWorldSpace = true;
        // Supplies the two points that Place requires before it moves the end; both start at the
        // press, so the line has no length yet.
        l->SetPositions({p, p});
    }
    Place(p);
}

void DragMarker::OnDrag(const PointerEventData& data) {
    // Off the zone the ray hits something else or nothing: the marker waits where it last was.
    if (!data.pointerCurrentRaycast.isValid() || data.pointerCurrentRaycast.entity != data.pointerPress)
        return;
    ++drags;
    Place(data.pointerCurrentRaycast.worldPosition);
}

void DragMarker::Place(Vector3 point) {
    if (Entity* m = marker.Get()) m->transform().SetPosition(point);
    if (LineRenderer* l = line.Get(); l && l->positionCount() == 2) l->SetPosition(1, point);
}

}  // namespace engine
