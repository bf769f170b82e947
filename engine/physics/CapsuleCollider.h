#pragma once
#include "engine/physics/Collider.h"

namespace engine {

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;  // end to end, caps included; never less than twice the radius
    int direction = 1;    // the long axis: 0 x, 1 y, 2 z
    ColliderShape Shape(Vector3 scale) const override;
};

}  // namespace engine
