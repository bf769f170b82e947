/*
 * Turns a fill method, origin and amount into a small polygon inside the unit square. Make settles
 * the empty and full cases first, so Radial sees only amounts strictly between 0 and 1. Bars
 * become four-corner boxes; a sweep becomes a fan whose apex index travels with the points, and
 * Triangle walks the ring from that apex.
 */
#include "engine/ui/FillShape.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {
namespace {

FillShape Box(float x0, float y0, float x1, float y1) {
    FillShape s;
    s.points[0] = {x0, y0};
    s.points[1] = {x1, y0};
    s.points[2] = {x1, y1};
    s.points[3] = {x0, y1};
    s.count = 4;
    return s;
}

Vector2 Rotate(Vector2 v, float radians) {
    float c = std::cos(radians), s = std::sin(radians);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// Where a ray from the centre of the unit square leaves it.
Vector2 OnBoundary(Vector2 direction) {
    // Dividing by the longer component puts the point on an edge: (0.6, 0.8) gives (0.875, 1). The
    // direction must not be zero. The clamp removes rounding overshoot.
    float m = std::max(std::abs(direction.x), std::abs(direction.y));
    Vector2 p = Vector2{0.5f, 0.5f} + direction * (0.5f / m);
    return glm::clamp(p, Vector2{0, 0}, Vector2{1, 1});
}

// Lists the centre, the start point, the corners passed and the end point, at most 7 of the 8
// slots. Half a turn clockwise from the bottom passes 45 and 135 degrees, giving (0.5, 0.5), (0.5,
// 0), (0, 0), (0, 1), (0.5, 1).
FillShape Radial(float amount, int origin, bool clockwise) {
    static const Vector2 kStarts[4] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    Vector2 start = kStarts[std::clamp(origin, 0, 3)];
    // Screen y is up, so a clockwise sweep turns by negative angles.
    float sign = clockwise ? -1.0f : 1.0f;
    float sweep = amount * 2 * std::numbers::pi_v<float>;
    FillShape s;
    s.points[s.count++] = {0.5f, 0.5f};
    s.points[s.count++] = OnBoundary(start);
    for (int k = 0; k < 4; ++k) {
        float corner = (0.25f + 0.5f * static_cast<float>(k)) * std::numbers::pi_v<float>;
        // A sweep that ends exactly on a corner gets that corner from the end point below, not
        // twice.
        if (corner >= sweep) break;
        Vector2 p = OnBoundary(Rotate(start, sign * corner));
        // Rotation leaves tiny errors; rounding puts the corner on exactly 0 or 1.
        s.points[s.count++] = {std::round(p.x), std::round(p.y)};
    }
    s.points[s.count++] = OnBoundary(Rotate(start, sign * sweep));
    if (clockwise) {  // keep every polygon counter-clockwise
        std::reverse(s.points.begin(), s.points.begin() + s.count);
        // The reversal moved the centre from the first place to the last.
        s.centre = s.count - 1;
    }
    return s;
}

}  // namespace

FillShape FillShape::Whole() {
    return Box(0, 0, 1, 1);
}

FillShape FillShape::Make(FillMethod method, int origin, float amount, bool clockwise) {
    float a = std::clamp(amount, 0.0f, 1.0f);
    // Written as a negation so that a NaN amount also shows nothing.
    if (!(a > 0)) return {};
    if (a >= 1) return Whole();
    switch (method) {
        case FillMethod::Horizontal:
            return origin == 1 ? Box(1 - a, 0, 1, 1) : Box(0, 0, a, 1);
        case FillMethod::Vertical:
            return origin == 1 ? Box(0, 1 - a, 1, 1) : Box(0, 0, 1, a);
        case FillMethod::Radial360:
            return Radial(a, origin, clockwise);
    }
    return Whole();
}

// Exact comparison works because Box stores the same values in neighbouring corners. The first
// edge must be horizontal.
bool FillShape::IsAxisBox() const {
    if (count != 4) return false;
    const auto& p = points;
    return p[0].y == p[1].y && p[1].x == p[2].x && p[2].y == p[3].y && p[3].x == p[0].x;
}

std::array<int, 3> FillShape::Triangle(int i) const {
    // Wraps past the end when the apex is last: with count 5 and centre 4, triangle 0 is 4, 0, 1.
    // i must be below triangleCount().
    return {centre, (centre + 1 + i) % count, (centre + 2 + i) % count};
}

}  // namespace engine
