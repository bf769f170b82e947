#pragma once
#include "engine/physics/Collider2D.h"

namespace engine {

class CircleCollider2D : public Collider2D {
public:
    float radius = 0.5f;  // scaled by the larger of the entity's x and y scale
    Outline2D WorldOutline() const override;
};

}  // namespace engine
