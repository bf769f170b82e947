/*
 * Draws a line between two point entities and lets pointer events stretch it. A press puts both
 * points at the pressed world position, drags move the second point once the pointer has gone far
 * enough, and a release ends the drag. The line is written in UpdateLine from the points' local
 * positions, so moving only the first point shows once SetOffset or UpdateLine runs. OnDrag builds
 * on the state left by OnPress and ignores events that come without one.
 */
#include "gameplay/DragController.h"

#include <glm/geometric.hpp>

#include "engine/core/Fields.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "sdk/Logger.h"

using engine::Vector3;

ZP_COMPONENT(DragController, "Gameplay.DragController") {
    type.Field("firstPoint", &DragController::firstPoint);
    type.Field("secondPoint", &DragController::secondPoint);
    type.Field("lineRenderer", &DragController::lineRenderer);
    type.Field("dragThreshold", &DragController::dragThreshold);
    type.Field("showWhileDragging", &DragController::showWhileDragging);
    type.Method("OnPress", &DragController::OnPress);
    type.Method("OnDrag", &DragController::OnDrag);
    type.Method("OnRelease", &DragController::OnRelease);
}

namespace {
constexpr std::string_view TAG = "[DragController]";
}

void DragController::Awake() {
    engine::LineRenderer* line = lineRenderer.Get();
    if (!line || !firstPoint || !secondPoint) {
        Nubrisk::Logger::Error(entity().name() + ": needs firstPoint, secondPoint and lineRenderer", TAG);
        // Leaves material null, so a later SetColor only records the colour.
        return;
    }
    // UpdateLine writes local positions, which a world-space line would draw around the world
    // origin.
    line->useWorldSpace = false;
    line->SetPositionCount(2);
    UpdateLine();
    material = line->material();
    // Starts from the material's real colour, so that SetColor does not skip a first change by
    // comparing with the default white.
    if (material) lastColor = material->GetColor("_Color");
    if (showWhileDragging) Show(false);
}

void DragController::SetPosition(Vector3 position) {
    if (engine::Entity* p = firstPoint.Get()) p->transform().SetPosition(position);
}

void DragController::SetOffset(Vector3 Offset) {
    engine::Entity* first = firstPoint.Get();
    engine::Entity* second = secondPoint.Get();
    if (!first || !second) return;
    second->transform().localPosition = first->transform().localPosition + Offset;
    UpdateLine();
}

void DragController::SetColor(engine::Color color) {
    if (color == lastColor) return;
    lastColor = color;
    if (material) material->SetColor("_Color", color);
}

void DragController::UpdateLine() {
    engine::LineRenderer* line = lineRenderer.Get();
    engine::Entity* first = firstPoint.Get();
    engine::Entity* second = secondPoint.Get();
    if (!line || !first || !second) return;
    // Indexes 0 and 1 are written below, so the count must be 2 even if this runs before Awake or
    // the count was changed elsewhere.
    if (line->positionCount() != 2) line->SetPositionCount(2);
    line->SetPosition(0, first->transform().localPosition);
    line->SetPosition(1, second->transform().localPosition);
}

void DragController::OnPress(const engine::PointerEventData& data) {
    pressed_ = true;
    isDragging = false;
    pressScreen_ = data.pressPosition;
    const engine::RaycastResult& hit =
        data.pointerPressRaycast.isValid() ? data.pointerPressRaycast : data.pointerCurrentRaycast;
    pressWorld_ = hit.worldPosition;
    dragOffset_ = {0, 0, 0};
    SetPosition(pressWorld_);
    // Collapses the line to zero length at the new start and refreshes it, which SetPosition alone
    // does not do.
    SetOffset({0, 0, 0});
    if (showWhileDragging) Show(false);
}

void DragController::OnDrag(const engine::PointerEventData& data) {
    if (!pressed_) return;
    if (!isDragging) {
        // Measured from the press point, not the last event, so slow movement adds up. With a
        // threshold of 10, a move of (6, 7) is about 9.2 and still a tap, while (6, 8) is exactly
        // 10 and starts the drag. Coming back inside that radius does not end it.
        if (glm::length(data.position - pressScreen_) < dragThreshold) return;
        isDragging = true;
        if (showWhileDragging) Show(true);
    }
    // Off the touch zone there is no world point: the line keeps its last end.
    if (!data.pointerCurrentRaycast.isValid()) return;
    // Kept in world space for DragOffset(); the line gets its own local offset below.
    dragOffset_ = data.pointerCurrentRaycast.worldPosition - pressWorld_;
    // The offset is applied in the points' parent space.
    engine::Entity* first = firstPoint.Get();
    engine::Entity* parent = first ? first->parent() : nullptr;
    // Under a turned or scaled parent the world and local offsets differ, so the hit is converted
    // before the first point's local position is subtracted.
    Vector3 local = parent
                        ? parent->transform().InverseTransformPoint(data.pointerCurrentRaycast.worldPosition)
                        : data.pointerCurrentRaycast.worldPosition;
    SetOffset(first ? local - first->transform().localPosition : dragOffset_);
}

void DragController::OnRelease(const engine::PointerEventData&) {
    // dragOffset_ is left alone, so DragOffset() still gives the finished drag until the next
    // press clears it.
    pressed_ = false;
    isDragging = false;
    if (showWhileDragging) Show(false);
}

void DragController::Show(bool shown) {
    if (engine::LineRenderer* line = lineRenderer.Get()) line->SetEnabled(shown);
    if (engine::Entity* p = firstPoint.Get()) p->SetActive(shown);
    if (engine::Entity* p = secondPoint.Get()) p->SetActive(shown);
}
