#pragma once
// A 3D collision as seen from one of its two sides: the fields name the other side. Pointers are valid for
// the duration of the callback that receives it.
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Collider;
class Entity;
class Rigidbody;

struct ContactPoint {
    Vector3 point{0, 0, 0};
    Vector3 normal{0, 0, 0};  // points away from the other collider, towards this one
    float separation = 0;     // negative while the two overlap
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

struct Collision {
    Collider* collider = nullptr;       // the other collider
    Rigidbody* rigidbody = nullptr;     // the other collider's body (null for a static collider)
    Entity* entity = nullptr;           // the other collider's entity
    Collider* thisCollider = nullptr;   // our own collider in this contact
    Vector3 relativeVelocity{0, 0, 0};  // the other side's velocity minus ours
    Vector3 impulse{0, 0, 0};  // total impulse the solver applied to resolve the contact (on this side)
    std::vector<ContactPoint> contacts;  // empty on exit
};

}  // namespace engine
