/*
 * Declares a 2D box collider sized in local units.
 */
#pragma once
#include "engine/physics/Collider2D.h"

namespace engine {

class BoxCollider2D : public Collider2D {
public:
    Vector2 size{1, 1};
    Outline2D WorldOutline() const override;
};

}  // namespace engine
