/*
 * Turns a list of points into a position that advances with time. Awake collects the points and
 * starts the first segment; GetPosition then adds to the run and segment progress, blends between
 * startPos and nextPos, and calls MoveToNextDestination when a segment is full. At an end of a
 * back-and-forth path it pauses or clears the progress for the way back.
 */
#include "gameplay/MovingObject.h"

#include <cmath>
#include <glm/geometric.hpp>

#include "engine/core/Entity.h"
#include "engine/core/Fields.h"

using engine::Vector3;

ZP_COMPONENT(MovingObject, "Gameplay.MovingObject") {
    type.Field("baseSpeed", &MovingObject::baseSpeed);
    type.Field("isLoop", &MovingObject::isLoop);
    type.Field("isWaitAtTheEnd", &MovingObject::isWaitAtTheEnd);
    type.Field("waitTime", &MovingObject::waitTime);
}

void MovingObject::Awake() {
    Path.clear();
    Path.push_back(transform().position());
    for (engine::Entity* child : entity().children()) Path.push_back(child->transform().position());
    pointsCount = static_cast<int>(Path.size());
    startPos = Path[0];
    MoveToNextDestination();
    deltaTicker = 0;
}

void MovingObject::ResetProgress() {
    delta = deltaTicker = oldDelta = segmentTicker = 0;
}

Vector3 MovingObject::Interpolate() const {
    return glm::mix(startPos, nextPos, engine::math::Clamp01(segmentTicker));
}

bool MovingObject::MoveToNextDestination() {
    if (Path.size() < 2) return true;
    startPos = Path[currentIndex];
    bool result = true;
    if (isLoop) {
        ResetProgress();
        currentIndex = (currentIndex + 1) % pointsCount;
    } else if (isForward) {
        if (currentIndex + 1 >= pointsCount) {
            // With three points, arriving at index 2 makes index 1 the next goal and reports the
            // end by returning false.
            currentIndex = currentIndex - 1;
            isForward = false;
            result = false;
        } else {
            ++currentIndex;
        }
    } else {
        if (currentIndex - 1 < 0) {
            currentIndex = 1;
            isForward = true;
            result = false;
        } else {
            --currentIndex;
        }
    }
    nextPos = Path[currentIndex];
    // Two points at one place: an infinite speed, so the mover stands there for good (see GetPosition).
    speed = baseSpeed / glm::distance(startPos, nextPos);
    return result;
}

Vector3 MovingObject::GetPosition(float dt, Vector3 defaultPos) {
    if (Path.size() < 2) return Path.empty() ? defaultPos : Path[0];
    if (waitTicker > 0) {
        waitTicker -= dt;
        // The call that ends the pause only clears the progress; movement resumes on the next
        // call.
        if (waitTicker <= 0) ResetProgress();
        return defaultPos;
    }
    // A non-finite speed would turn the position into NaN (infinity times a zero frame time).
    if (deltaTicker >= 1 || !std::isfinite(speed)) return defaultPos;
    deltaTicker += speed * dt;
    float e = engine::math::Clamp01(deltaTicker);
    // A run covers pointsCount - 1 segments: with three points, 0.25 of the run is 0.5 of a
    // segment.
    segmentTicker += (e - oldDelta) * static_cast<float>(pointsCount - 1);
    delta = oldDelta = e;
    if (segmentTicker < 0) segmentTicker = 0;
    if (segmentTicker < 1 && deltaTicker < 1) return Interpolate();

    // The overshoot carries over into the next segment, so 1.1 becomes 0.1; in a loop
    // MoveToNextDestination clears it instead.
    if (segmentTicker >= 1) segmentTicker -= 1;
    if (deltaTicker >= 1) deltaTicker -= 1;
    if (MoveToNextDestination()) return Interpolate();
    if (isWaitAtTheEnd)
        waitTicker = waitTime;
    else
        ResetProgress();
    return defaultPos;
}
