#pragma once
// Scene-wide lighting and the ground plane that flat shadows fall on.
#include "engine/core/Math.h"

namespace engine {

struct RenderSettings {
    static inline Color ambientLight{0.45f, 0.45f, 0.5f, 1};
    // Used when no Light is active: from above, a little from the front left.
    static inline Vector3 defaultLightDirection{0.3f, -1.0f, 0.45f};
    static inline Color defaultLightColor{1, 0.97f, 0.92f, 1};
    static inline float shadowPlaneHeight = 0;  // world y of the ground
    static inline Color shadowColor{0, 0, 0, 0.35f};

    static void Reset() {
        ambientLight = {0.45f, 0.45f, 0.5f, 1};
        defaultLightDirection = {0.3f, -1.0f, 0.45f};
        defaultLightColor = {1, 0.97f, 0.92f, 1};
        shadowPlaneHeight = 0;
        shadowColor = {0, 0, 0, 0.35f};
    }
};

}  // namespace engine
