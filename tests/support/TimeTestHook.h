#pragma once
// Lets tests and benchmarks move the frame clock without running a whole frame.
#include <cstdint>

#include "engine/core/Time.h"

namespace engine {

struct TimeTestHook {
    // What a frame does to the clock before anything of it runs.
    static void BeginFrame(float dt) { Time::BeginFrame(dt); }
    static void NextFrame() { ++Time::frame_.frameCount; }
};

}  // namespace engine
