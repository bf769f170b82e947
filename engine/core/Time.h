#pragma once
// Frame clock. Headless runs drive it with a fixed frame time; the "real" clock also follows that fixed time
// there, so runs stay deterministic.
//
// Game code reads the frame's values (`Time::deltaTime`, `Time::time`, `Time::frameCount`...) and sets only
// the settings (`timeScale`, `targetFrameRate`, `fixedDeltaTime`). The frame loop is the one writer of the
// rest; tests and benchmarks that drive time by hand go through `TimeTestHook` (tests/support).
#include <cstdint>

namespace engine {

class World;

namespace detail {
struct TimeFrame {
    float deltaTime = 0.0f;
    double time = 0.0;
    double realtimeSinceStartup = 0.0;
    float unscaledDeltaTime = 0.0f;
    int64_t frameCount = 0;
    bool inFixedStep = false;
};
}  // namespace detail

class Time {
    static inline detail::TimeFrame frame_;

public:
    // Settings.
    static inline float timeScale = 1.0f;
    static inline int targetFrameRate = 60;
    static inline float fixedDeltaTime = 0.02f;  // length of one fixed step

    // This frame's values, read-only.
    static inline const float& deltaTime = frame_.deltaTime;  // game time of the current frame
    static inline const double& time = frame_.time;           // game time since start
    static inline const double& realtimeSinceStartup = frame_.realtimeSinceStartup;
    static inline const float& unscaledDeltaTime = frame_.unscaledDeltaTime;
    static inline const int64_t& frameCount = frame_.frameCount;
    static inline const bool& inFixedStep = frame_.inFixedStep;

private:
    friend class World;
    friend struct TimeTestHook;

    static void BeginFrame(float dt) {
        frame_.unscaledDeltaTime = dt;
        frame_.deltaTime = dt * timeScale;
        frame_.time += frame_.deltaTime;
        frame_.realtimeSinceStartup += dt;
        ++frame_.frameCount;
    }
    static void Reset() {
        frame_ = detail::TimeFrame{};
        fixedDeltaTime = 0.02f;
        timeScale = 1;
        targetFrameRate = 60;
    }
};

}  // namespace engine
