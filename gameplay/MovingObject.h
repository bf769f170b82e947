#pragma once
// A patrol path laid out in the scene: this entity's position, then its children's in order (taken once, at
// creation). It moves nothing itself: the owner asks GetPosition each frame and moves its character there.
// A result equal to the position passed in (exactly) means the character stands this frame.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class MovingObject : public engine::Component {
public:
    float baseSpeed = 1;  // world units per second = baseSpeed * (pointsCount - 1)
    bool isLoop = false;  // around the points; else back and forth
    bool isWaitAtTheEnd = false;
    float waitTime = 0.5f;

    int currentIndex = 0;  // the point the mover heads for
    int pointsCount = 0;
    float delta = 0;
    float deltaTicker = 0;  // raw progress of the run (back and forth: end to end; loop: one segment)
    float oldDelta = 0;
    float segmentTicker = 0;  // progress within the segment, 0..1
    float waitTicker = 0;
    engine::Vector3 startPos{0, 0, 0};
    engine::Vector3 nextPos{0, 0, 0};
    std::vector<engine::Vector3> Path;
    bool isForward = true;
    float speed = 1;  // run progress per second on this segment

    void Awake() override;

    // Advances by dt; defaultPos while the mover stands (pausing, or turning at an end).
    engine::Vector3 GetPosition(float dt, engine::Vector3 defaultPos);
    // Starts the next segment; false when an end of a back-and-forth path was reached.
    bool MoveToNextDestination();

private:
    void ResetProgress();
    engine::Vector3 Interpolate() const;
};
