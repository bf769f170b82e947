/*
 * Turns the radius, centre and entity scale into a sphere shape for the physics code.
 */
#include "engine/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Fields.h"

namespace engine {

ZP_COMPONENT(SphereCollider, "SphereCollider") {
    type.Base<Collider>();
    type.Field("radius", &SphereCollider::radius);
}

ColliderShape SphereCollider::Shape(Vector3 scale) const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Sphere;
    // A sphere cannot stretch, so radius 0.5 at scale (1, -3, 2) becomes 0.5 * 3 = 1.5.
    s.radius = std::abs(radius) * std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
    s.center = center * scale;
    return s;
}

}  // namespace engine
