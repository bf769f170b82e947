#pragma once
// A character that stands and turns about its vertical axis by fixed steps, pausing after each, in a cycle or
// back and forth (retracing its turns). The owner calls SetupNextRotation once with its display's rotation,
// then GetRotation each frame, and applies the result when it differs.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

struct TurningInfo {
    float angle = 0;       // degrees about the vertical axis
    float waitTime = 0;    // pause after this turn, seconds
    float rotateTime = 0;  // length of the turn, seconds
};

class TurningObject : public engine::Component {
public:
    std::vector<TurningInfo> infos;
    bool isPingPong = false;

    float ticker = 0;
    int currentIndex = 0;  // the step to use next
    bool isForward = true;
    engine::Quaternion currentRotation{1, 0, 0, 0};
    engine::Quaternion nextRotation{1, 0, 0, 0};
    float waitTime = 0;
    float rotateTime = 0;
    bool isWaiting = false;

    void SetupNextRotation(engine::Quaternion currentRotation);
    // Advances by dt; defaultRotation while pausing.
    engine::Quaternion GetRotation(float dt, engine::Quaternion defaultRotation);
};
