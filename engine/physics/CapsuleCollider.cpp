/*
 * Turns the capsule's settings into scaled dimensions for the physics code.
 */
#include "engine/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Fields.h"

namespace engine {

ZP_COMPONENT(CapsuleCollider, "CapsuleCollider") {
    type.Base<Collider>();
    type.Field("radius", &CapsuleCollider::radius);
    type.Field("height", &CapsuleCollider::height);
    type.Field("direction", &CapsuleCollider::direction);
}

ColliderShape CapsuleCollider::Shape(Vector3 scale) const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Capsule;
    // Another value falls back to y, which also keeps the index into a valid below.
    s.axis = direction >= 0 && direction <= 2 ? direction : 1;
    Vector3 a = glm::abs(scale);
    float across = s.axis == 0 ? std::max(a.y, a.z) : s.axis == 1 ? std::max(a.x, a.z) : std::max(a.x, a.y);
    s.radius = std::abs(radius) * across;
    // Radius 0.5 and height 2 at scale (3, 1, 1) give radius 1.5 and height 3, a sphere.
    s.height = std::max(std::abs(height) * a[s.axis], 2 * s.radius);
    s.center = center * scale;
    return s;
}

}  // namespace engine
