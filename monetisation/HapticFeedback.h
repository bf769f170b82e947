#pragma once
// Short vibrations on hits, shots, deaths and state changes. A desktop has no motor: the device services log
// the pulse.
#include <cstdint>

#include "engine/core/PlainData.h"

namespace Nubrisk {

enum class UIFeedbackType : int32_t {
    NONE = -1,
    Selection = 0,
    ImpactLight = 1,
    ImpactMedium = 2,
    ImpactHeavy = 3,
    Success = 4,
    Warning = 5,
    Error = 6,
};

class HapticFeedback {
public:
    static void Generate(UIFeedbackType type);
};

}  // namespace Nubrisk
