/*
 * Computes midpoints, angles, circle points, lines and segment crossings from the values passed
 * in, keeping no state between calls. The functions stand alone, except that GetCirclePoints takes
 * its first axis from Perpendicular and GetIntersect logs its inputs through ToText. Input without
 * a proper answer gets a fallback value, not an exception.
 */
#include "sdk/UtilsGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"
#include "sdk/Logger.h"

namespace Nubrisk::Utils {

using engine::Vector2;
using engine::Vector3;

std::vector<Vector2> ConvertToVector2Array(const std::vector<Vector3>& points) {
    std::vector<Vector2> out;
    out.reserve(points.size());
    for (const Vector3& p : points) out.emplace_back(p.x, p.y);
    return out;
}

Vector3 getMiddlePoint(Vector3 v1, Vector3 v2) {
    return (v1 + v2) / 2.0f;
}

Vector3 getMiddlePointWithLengh(Vector3 v1, Vector3 v2, float lenght) {
    // Written as a negation so that NaN, which fails every comparison, also becomes 0.
    if (!(lenght >= 0)) {
        Logger::Error("getMiddlePointWithLengh: negative length " + std::to_string(lenght) + " read as 0");
        lenght = 0;
    }
    // The midpoint is the first candidate, so a large lenght never reaches past it. With v1 and v2
    // 8 apart and lenght 3, the distance goes 4, then 2, and stops.
    Vector3 m = (v1 + v2) / 2.0f;
    // Halving in floats can stall one step short of v1; stop when it no longer moves.
    while (glm::distance(v1, m) > lenght) {
        Vector3 next = (v1 + m) / 2.0f;
        if (next == m) break;
        m = next;
    }
    return m;
}

float ClampAngle(float eulerAngles) {
    // 370 gives 370 - 720 = -350, then 10; -30 gives -30 - 0, then 330.
    float angle = eulerAngles - std::ceil(eulerAngles / 360.0f) * 360.0f;
    if (angle < 0) angle += 360.0f;
    return angle;
}

namespace {

// A unit vector perpendicular to n (n normalised), chosen in the plane of n's two largest components.
Vector3 Perpendicular(Vector3 n) {
    // The threshold is the square root of one half, so in either branch the sum under the root is
    // about 0.5 or more and the division stays well away from zero.
    if (std::abs(n.z) > 0.70710678f) {
        float k = 1.0f / std::sqrt(n.y * n.y + n.z * n.z);
        return {0, -n.z * k, n.y * k};
    }
    float k = 1.0f / std::sqrt(n.x * n.x + n.y * n.y);
    return {-n.y * k, n.x * k, 0};
}

}  // namespace

std::vector<Vector3> GetCirclePoints(Vector3 center, Vector3 up, float radius) {
    Vector3 n = up == Vector3(0) ? engine::math::up : glm::normalize(up);
    // Half of the turn from n to -n: n turned a quarter about an axis perpendicular to it.
    Vector3 b = glm::normalize(glm::cross(Perpendicular(n), n));
    Vector3 a = glm::normalize(glm::cross(n, b));
    std::vector<Vector3> points;
    points.reserve(91);
    points.push_back(center + radius * a);
    for (int k = 1; k <= 90; ++k) {
        float theta = glm::radians(4.0f * static_cast<float>(k));
        points.push_back(center + radius * (std::cos(theta) * a + std::sin(theta) * b));
    }
    return points;
}

Vector3 GetLineFunction(Vector3 f, Vector3 g) {
    float a = f.y - g.y;
    float b = g.x - f.x;
    float c = -a * f.x - b * f.y;
    return {a, b, c};
}

std::string ToText(Vector3 v) {
    char text[96];
    std::snprintf(text, sizeof text, "(%.1f, %.1f, %.1f)", v.x, v.y, v.z);
    return text;
}

Vector3 GetIntersect(Vector3 A, Vector3 B, Vector3 C, Vector3 D) {
    float d = (A.x - B.x) * (C.z - D.z) - (A.z - B.z) * (C.x - D.x);
    // d is 0 for parallel segments and for a segment of no length, where the divisions below have
    // no meaning.
    if (d != 0) {
        float p = A.x * B.z - A.z * B.x;
        float q = C.x * D.z - C.z * D.x;
        // In (x, z), A(0,0) B(4,4) and C(0,4) D(4,0) give d = -32, p = 0, q = -16 and x = -64 /
        // -32 = 2.
        float x = (p * (C.x - D.x) - (A.x - B.x) * q) / d;
        auto within = [](float v, float e1, float e2) {
            return v >= std::min(e1, e2) && v <= std::max(e1, e2);
        };
        if (within(x, A.x, B.x) && within(x, C.x, D.x)) {
            float z = (p * (C.z - D.z) - (A.z - B.z) * q) / d;
            if (within(z, A.z, B.z) && within(z, C.z, D.z)) return {x, 0, z};
        }
    }
    engine::Log::Error("A: " + ToText(A));
    engine::Log::Error("B: " + ToText(B));
    engine::Log::Error("C: " + ToText(C));
    engine::Log::Error("D: " + ToText(D));
    return {0, 0, 0};
}

}  // namespace Nubrisk::Utils
