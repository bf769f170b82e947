#pragma once
// What a 3D ray cast reports. The pointers are valid until the collider is disabled or destroyed: keep a Ref
// when the hit is stored beyond the current call.
#include "engine/core/Math.h"

namespace engine {

class Collider;
class Entity;
class Rigidbody;

struct RaycastHit {
    Vector3 point{0, 0, 0};   // world point where the ray meets the collider
    Vector3 normal{0, 0, 0};  // surface normal there
    float distance = 0;       // from the ray's origin
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // the collider's attached body, if any
    Entity* entity = nullptr;        // the collider's entity
};

}  // namespace engine
