#pragma once
#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider : public Collider {
public:
    float radius = 0.5f;  // scaled by the largest axis of the entity's scale
    ColliderShape Shape(Vector3 scale) const override;
};

}  // namespace engine
