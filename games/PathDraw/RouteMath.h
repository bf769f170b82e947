#pragma once
// The arithmetic of strokes and routes, apart from any entity so that it can be checked on its own: where a
// straight stroke puts its brush stamps, how a dragged point extends a route, the run's smoothing step, and
// the count of whole 1/60 s steps in the game time that passed.
#include <vector>

#include "engine/core/Math.h"

namespace PathDrawGame {

// Stamps of the straight stroke from a to b, none further apart than maxDistance: one at b when the two
// are that close (or equal), else n = ceil(d / maxDistance) evenly spaced, the last at b. a itself is not
// stamped: the stroke before it did that. The stamps are appended to out.
void StrokeStamps(engine::Vector2 a, engine::Vector2 b, float maxDistance, std::vector<engine::Vector2>& out);

// Extends a route to p: appended as is when it lies within maxDistance of the last point (or the route is
// empty), else the gap is cut into ceil(d / maxDistance) equal steps ending exactly at p.
void AppendRoutePoints(std::vector<engine::Vector3>& route, engine::Vector3 p, float maxDistance);

// One critically damped smoothing step towards target, starting at rest.
engine::Vector3 SmoothStepTowards(engine::Vector3 current, engine::Vector3 target, float smoothTime,
                                  float timeStep);

// Counts whole 1/60 s steps in game time, so a run advances as far at any refresh rate as it does headless.
class FrameTicks {
public:
    static constexpr double STEP = 1.0 / 60.0;
    int Advance(float dt);
    void Reset() { carry_ = 0; }

private:
    double carry_ = 0;
};

}  // namespace PathDrawGame
