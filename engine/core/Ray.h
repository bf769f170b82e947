#pragma once
// A half-line in world space. Cameras make them from screen points; physics casts them against colliders.
#include <cmath>

#include "engine/core/Math.h"

namespace engine {

struct Ray {
    Vector3 origin{0, 0, 0};
    Vector3 direction{0, 0, 1};  // unit length (a zero direction stays zero and hits nothing)

    Ray() = default;
    Ray(Vector3 from, Vector3 dir) : origin(from), direction(dir) {
        float len = glm::length(dir);
        direction = len > 0 ? dir / len : Vector3{0, 0, 0};
    }
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace engine
