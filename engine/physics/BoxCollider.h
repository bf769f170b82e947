/*
 * Gives a collider a box form, sized before entity scale.
 */
#pragma once
#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
public:
    // Unscaled, whereas ColliderShape::halfExtents includes the scale.
    Vector3 size{1, 1, 1};
    ColliderShape Shape(Vector3 scale) const override;
};

}  // namespace engine
