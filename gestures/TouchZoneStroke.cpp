/*
 * Converts pointer hits to a zone's local coordinates and adds them to a stroke, moving the trail
 * and the feedback along with it. It keeps no state: the caller owns the points, calls ZonePoint
 * first, and passes its result on only when it returned true.
 */
#include "gestures/TouchZoneStroke.h"

#include "engine/core/Entity.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/ui/PointerEventData.h"
#include "gestures/StrokeFeedback.h"

namespace TouchZoneStroke {

namespace {

void MoveTrail(engine::ParticleSystem* trail, const engine::Vector3& local) {
    if (!trail) return;
    engine::Vector3& at = trail->entity().transform().localPosition;
    // Only x and y follow the finger; the trail keeps its own z and so its depth.
    at = {local.x, local.y, at.z};
}

}  // namespace

bool ZonePoint(const engine::Entity* zone, const engine::PointerEventData& eventData, bool atPress,
               engine::Vector3& local) {
    if (!zone) return false;
    const engine::RaycastResult& hit =
        atPress ? eventData.pointerPressRaycast : eventData.pointerCurrentRaycast;
    if (!hit.isValid()) return false;
    local = zone->transform().InverseTransformPoint(hit.worldPosition);
    return true;
}

void Begin(std::vector<glm::vec2>& points, engine::ParticleSystem* trail, const engine::Vector3& local,
           StrokeFeedback* feedback) {
    points.clear();
    points.emplace_back(local.x, local.y);
    // The trail is moved before Play, so it does not start emitting where the last stroke ended.
    MoveTrail(trail, local);
    if (trail) trail->Play();
    if (feedback) feedback->Begin(points.back());
}

void Extend(std::vector<glm::vec2>& points, engine::ParticleSystem* trail, const engine::Vector3& local,
            StrokeFeedback* feedback) {
    points.emplace_back(local.x, local.y);
    MoveTrail(trail, local);
    if (feedback) feedback->Extend(points.back());
}

}  // namespace TouchZoneStroke
