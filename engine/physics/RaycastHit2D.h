#pragma once
// What a 2D ray cast reports; false (no collider) when nothing was hit. The pointers are valid until the
// collider is disabled or destroyed.
#include "engine/core/Math.h"

namespace engine {

class Collider2D;
class Entity;
class Rigidbody2D;

struct RaycastHit2D {
    Vector2 point{0, 0};
    Vector2 normal{0, 0};
    float distance = 0;  // from the origin (along the 3D ray for GetRayIntersection)
    float fraction = 0;  // of the cast's length
    Collider2D* collider = nullptr;
    Rigidbody2D* rigidbody = nullptr;
    Entity* entity = nullptr;
    explicit operator bool() const { return collider != nullptr; }
};

}  // namespace engine
