#pragma once
// A stroke drawn on a touch zone: the points in the zone's own plane, with the trail effect following the finger.
// The drawing games feed it from the zone's pointer relay and read the finished stroke's points.
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/Math.h"

class StrokeFeedback;

namespace engine {
class Entity;
class ParticleSystem;
struct PointerEventData;
}  // namespace engine

namespace TouchZoneStroke {

// Where the pointer meets the zone (at the press, or now), in the zone's local coordinates.
bool ZonePoint(const engine::Entity* zone, const engine::PointerEventData& eventData, bool atPress,
               engine::Vector3& local);
// A new stroke starting at `local`: the points start over, the trail starts there and the feedback (when
// there is one) shows the stroke from there.
void Begin(std::vector<glm::vec2>& points, engine::ParticleSystem* trail, const engine::Vector3& local,
           StrokeFeedback* feedback = nullptr);
// One more point; the trail and the shown stroke follow.
void Extend(std::vector<glm::vec2>& points, engine::ParticleSystem* trail, const engine::Vector3& local,
            StrokeFeedback* feedback = nullptr);

}  // namespace TouchZoneStroke
