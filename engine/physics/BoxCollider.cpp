/*
 * Describes the box to the physics code by its scaled centre and half extents, which stay positive
 * under a mirroring scale.
 */
#include "engine/physics/BoxCollider.h"

#include "engine/core/Fields.h"

namespace engine {

ZP_COMPONENT(BoxCollider, "BoxCollider") {
    type.Base<Collider>();
    type.Field("size", &BoxCollider::size);
}

ColliderShape BoxCollider::Shape(Vector3 scale) const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Box;
    s.halfExtents = glm::abs(size * scale) * 0.5f;
    s.center = center * scale;
    return s;
}

}  // namespace engine
