/*
 * Rotation and scalar helpers over glm types, taking and returning angles in degrees while the
 * trigonometry runs in radians. ToEuler relies on the exact multiplication order in Euler, so the
 * two must change together.
 */
#include "engine/core/Math.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::math {

Quaternion Euler(Vector3 d) {
    Vector3 r = glm::radians(d);
    Quaternion qx = glm::angleAxis(r.x, Vector3{1, 0, 0});
    Quaternion qy = glm::angleAxis(r.y, Vector3{0, 1, 0});
    Quaternion qz = glm::angleAxis(r.z, Vector3{0, 0, 1});
    return qy * qx * qz;
}

Vector3 ToEuler(Quaternion q) {
    // Inverse of Euler(): y * x * z.
    Matrix4 m = glm::mat4_cast(q);
    // glm indexes column first: m[2][1] is the y part of the rotated z axis, which is -sin(x) for
    // this order.
    float sx = -m[2][1];
    // Rounding can push the value just past 1, where asin would return NaN.
    sx = std::clamp(sx, -1.0f, 1.0f);
    float x = std::asin(sx), y, z;
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Near a pitch of 90 degrees, y and z turn about the same axis, so z is fixed at 0 and y
        // carries the whole turn.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    Vector3 deg = glm::degrees(Vector3{x, y, z});
    for (int i = 0; i < 3; ++i) {
        deg[i] = std::fmod(deg[i], 360.0f);
        if (deg[i] < 0) deg[i] += 360.0f;
    }
    return deg;
}

Quaternion LookRotation(Vector3 direction, Vector3 up) {
    if (glm::length(direction) < 1e-6f) return Quaternion{1, 0, 0, 0};
    Vector3 f = glm::normalize(direction);
    // An up parallel to f would make the cross product vanish, so another axis stands in: y, or z
    // when f is itself close to vertical.
    if (std::abs(glm::dot(f, glm::normalize(up))) > 0.9999f)
        up = std::abs(f.y) < 0.9f ? Vector3{0, 1, 0} : Vector3{0, 0, 1};
    Vector3 r = glm::normalize(glm::cross(up, f));
    Vector3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);
    return glm::normalize(glm::quat_cast(m));
}

float DeltaAngle(float current, float target) {
    // From 350 to 10 the difference is -340, which the last correction turns into 20.
    float d = std::fmod(target - current, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return d;
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

bool Approximately(float a, float b) {
    // The tolerance scales with the larger value; the fixed floor keeps it from shrinking to
    // nothing near zero.
    return std::abs(b - a) <
           std::max(1e-6f * std::max(std::abs(a), std::abs(b)), std::numeric_limits<float>::epsilon() * 8);
}

}  // namespace engine::math
