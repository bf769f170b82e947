#pragma once
// A 2D contact as seen from one of its two sides: the fields name the other side. Pointers are valid for the
// duration of the callback that receives it.
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Collider2D;
class Entity;
class Rigidbody2D;

struct ContactPoint2D {
    Vector2 point{0, 0};
    Vector2 normal{0, 0};  // points away from the other collider, towards this one
    float separation = 0;
};

struct Collision2D {
    Collider2D* collider = nullptr;        // the other collider
    Rigidbody2D* rigidbody = nullptr;      // the other collider's body (null for a static collider)
    Entity* entity = nullptr;              // the other collider's entity: its layer is entity->layer
    Collider2D* thisCollider = nullptr;    // our own collider in this contact
    Vector2 relativeVelocity{0, 0};        // the other side's velocity minus ours
    std::vector<ContactPoint2D> contacts;  // empty on exit

    int layer() const;  // the other entity's layer
};

}  // namespace engine
