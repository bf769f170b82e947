#pragma once
// Frame clock. Headless runs drive it with a fixed frame time; the "real" clock also follows that fixed time
// there, so runs stay deterministic.
#include <cstdint>

namespace engine {

struct Time {
    static inline float deltaTime = 0.0f;        // game time of the current frame
    static inline float fixedDeltaTime = 0.02f;  // length of one fixed step
    static inline double time = 0.0;             // game time since start
    static inline double realtimeSinceStartup = 0.0;
    static inline float unscaledDeltaTime = 0.0f;
    static inline float timeScale = 1.0f;
    static inline int64_t frameCount = 0;
    static inline int targetFrameRate = 60;
    static inline bool inFixedStep = false;

    static void Reset() {
        deltaTime = 0;
        fixedDeltaTime = 0.02f;
        time = 0;
        realtimeSinceStartup = 0;
        unscaledDeltaTime = 0;
        timeScale = 1;
        frameCount = 0;
        targetFrameRate = 60;
        inFixedStep = false;
    }
};

}  // namespace engine
