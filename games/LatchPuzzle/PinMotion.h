#pragma once
// The arithmetic of a pin's movement, kept apart so it can be checked by itself.
#include "engine/core/Math.h"

namespace LatchPuzzleGame {

// How far a drag pulls the pin out of its slot: the drag's length along the pin's axis, positive towards its
// start end (against `direction`, which points from the start end to the far end).
inline float SignedPull(engine::Vector3 drag, engine::Vector3 direction) {
    return -(drag.x * direction.x + drag.y * direction.y + drag.z * direction.z);
}

// Where the fly-out stands after `ticker` of `length` seconds: a quadratic ease-out from `from` to `to`.
inline engine::Vector3 FlyOutPosition(engine::Vector3 from, engine::Vector3 to, float ticker, float length) {
    const float t = ticker / length;
    return from + (to - from) * (t * (2 - t));
}

}  // namespace LatchPuzzleGame
