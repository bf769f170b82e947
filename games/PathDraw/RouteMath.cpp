/*
 * Cuts strokes and routes into evenly spaced points, eases a position towards a target and turns
 * frame time into whole steps. The two splitting functions share Steps and append to the caller's
 * list; FrameTicks is the one part that keeps state between calls.
 */
#include "games/PathDraw/RouteMath.h"

#include <cmath>

namespace PathDrawGame {

using engine::Vector2;
using engine::Vector3;

namespace {
// A gap that is a whole number of steps (0.003 at 0.001) must not gain a step from rounding.
int Steps(float distance, float maxDistance) {
    // For 0.0035 at 0.001 the ratio 3.5 rounds up to 4 steps.
    return std::max(1, static_cast<int>(std::ceil(distance / maxDistance - 1e-4f)));
}
}  // namespace

void StrokeStamps(Vector2 a, Vector2 b, float maxDistance, std::vector<Vector2>& out) {
    const float d = glm::length(b - a);
    // A spacing of zero, below zero or NaN also ends here, before it could be used as a divisor.
    if (!(maxDistance > 0) || d <= maxDistance) {
        out.push_back(b);
        return;
    }
    const int n = Steps(d, maxDistance);
    for (int i = 1; i <= n; ++i) out.push_back(i == n ? b : a + (b - a) * (static_cast<float>(i) / n));
}

void AppendRoutePoints(std::vector<Vector3>& route, Vector3 p, float maxDistance) {
    const Vector3 last = route.empty() ? p : route.back();
    const float d = glm::length(p - last);
    if (!(maxDistance > 0) || d <= maxDistance) {
        route.push_back(p);
        return;
    }
    const int n = Steps(d, maxDistance);
    // The last point is p itself, not a computed one, so rounding cannot shift the route's end.
    for (int i = 1; i <= n; ++i)
        route.push_back(i == n ? p : last + (p - last) * (static_cast<float>(i) / n));
}

Vector3 SmoothStepTowards(Vector3 current, Vector3 target, float smoothTime, float timeStep) {
    if (!(smoothTime > 0)) return target;
    const float omega = 2.0f / smoothTime;
    const float x = omega * timeStep;
    // The polynomial approximates exp(-x) without calling it. With smoothTime 0.1 and a step of
    // 1/60, x is 0.333 and about 96% of the gap remains.
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    return target + (current - target) * ((1.0f + x) * e);
}

int FrameTicks::Advance(float dt) {
    carry_ += dt;
    // A frame of exactly 1/60 s in float is one step, never none.
    const int n = static_cast<int>(std::floor(carry_ / STEP + 1e-3));
    // The remainder carries over: two frames of 0.025 s give one step, then two. The tolerance
    // above can leave it slightly negative, which the next frame makes up.
    carry_ -= n * STEP;
    return n;
}

}  // namespace PathDrawGame
