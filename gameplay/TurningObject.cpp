/*
 * Alternates between turning and pausing, with one ticker that times both phases.
 * SetupNextRotation loads a step and picks the one after it; GetRotation blends towards the
 * target, waits, then loads the next step from the rotation its caller passes in.
 */
#include "gameplay/TurningObject.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Fields.h"

ZP_RECORD(TurningInfo, "Gameplay.TurningInfo") {
    type.Field("angle", &TurningInfo::angle);
    type.Field("waitTime", &TurningInfo::waitTime);
    type.Field("rotateTime", &TurningInfo::rotateTime);
}

ZP_COMPONENT(TurningObject, "Gameplay.TurningObject") {
    type.Field("infos", &TurningObject::infos);
    type.Field("isPingPong", &TurningObject::isPingPong);
}

void TurningObject::SetupNextRotation(engine::Quaternion from) {
    if (infos.empty()) return;
    const int count = static_cast<int>(infos.size());
    if (currentIndex < 0 || currentIndex >= count) currentIndex = 0;
    const TurningInfo& step = infos[currentIndex];
    currentRotation = from;
    float angle = isForward ? step.angle : -step.angle;
    // Multiplying on the right turns about the object's own y axis.
    nextRotation = from * glm::angleAxis(glm::radians(angle), engine::Vector3{0, 1, 0});
    ticker = 0;
    waitTime = step.waitTime;
    rotateTime = step.rotateTime;
    if (!isPingPong) {
        currentIndex = (currentIndex + 1) % count;
    } else if (isForward) {
        // The index stays put when the direction flips, so the last step is undone first: steps of
        // 90 and 45 give +90, +45, -45, -90, +90.
        if (currentIndex + 1 >= count)
            isForward = false;
        else
            ++currentIndex;
    } else {
        if (currentIndex - 1 < 0)
            isForward = true;
        else
            --currentIndex;
    }
}

engine::Quaternion TurningObject::GetRotation(float dt, engine::Quaternion defaultRotation) {
    if (!isWaiting) {
        // A rotateTime of zero, as before the first setup, returns here, so the division below has
        // a positive divisor.
        if (ticker >= rotateTime) return defaultRotation;
        ticker += dt;
        bool finished = ticker >= rotateTime;
        if (finished) {
            // Clamping makes the last blend factor exactly 1, so the turn ends on nextRotation.
            ticker = rotateTime;
            isWaiting = true;
        }
        engine::Quaternion result = glm::slerp(currentRotation, nextRotation, ticker / rotateTime);
        if (finished) ticker = 0;
        return result;
    }
    if (ticker < waitTime) {
        ticker += dt;
        if (ticker >= waitTime) {
            isWaiting = false;
            SetupNextRotation(defaultRotation);
        }
    }
    return defaultRotation;
}
