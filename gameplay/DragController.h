#pragma once
// A straight two-point line from a start point to an offset point, in a tintable colour: the drag the player
// is making. Code drives it with SetPosition / SetOffset / SetColor; a pointer relay on a touch zone can drive
// it too, by binding "down", "drag" and "up" to OnPress, OnDrag and OnRelease:
//
//   {"type": "Gameplay.DragController", "id": 5, "firstPoint": {"ref": 6}, "secondPoint": {"ref": 7},
//    "lineRenderer": {"ref": 8}, "dragThreshold": 10, "showWhileDragging": true}
//   {"type": "PointerEventRelay", "useDragThreshold": false, "events": [
//       {"event": "down", "target": {"ref": 5}, "method": "OnPress"},
//       {"event": "drag", "target": {"ref": 5}, "method": "OnDrag"},
//       {"event": "up", "target": {"ref": 5}, "method": "OnRelease"}]}
//
// Mouse and finger are the same pointer here. A press that never moves dragThreshold screen pixels is a tap:
// the line does not follow it (and, with showWhileDragging, stays hidden).
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/core/Math.h"
#include "engine/ui/PointerEventData.h"

namespace engine {
class LineRenderer;
class Material;
}  // namespace engine

class DragController : public engine::Component {
public:
    engine::Ref<engine::Entity> firstPoint;
    engine::Ref<engine::Entity> secondPoint;
    engine::Ref<engine::LineRenderer> lineRenderer;  // two points in this entity's local space
    std::shared_ptr<engine::Material> material;      // the line renderer's own copy, taken at creation
    engine::Color lastColor = engine::Color::White();

    // Pointer handling: how far (screen pixels) the pointer moves before the press counts as a drag, and
    // whether the line shows only during a drag (off: its user shows and hides this entity, as code does).
    float dragThreshold = 10;
    bool showWhileDragging = false;
    bool isDragging = false;

    void Awake() override;

    void SetPosition(engine::Vector3 position);  // firstPoint, in world space; the line is not refreshed
    void SetOffset(engine::Vector3 Offset);      // secondPoint = firstPoint + Offset (local), then UpdateLine
    void SetColor(engine::Color color);
    void UpdateLine();

    // The world offset of the current drag from its press point.
    engine::Vector3 DragOffset() const { return dragOffset_; }

    void OnPress(const engine::PointerEventData& data);
    void OnDrag(const engine::PointerEventData& data);
    void OnRelease(const engine::PointerEventData& data);

private:
    void Show(bool shown);

    engine::Vector2 pressScreen_{0, 0};
    engine::Vector3 pressWorld_{0, 0, 0};
    engine::Vector3 dragOffset_{0, 0, 0};
    bool pressed_ = false;
};
