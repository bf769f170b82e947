#pragma once
#include <functional>

#include "engine/core/Routine.h"

namespace Nubrisk::Utils {

// Waits timer seconds of game time, then calls callback (when set). Start it on a component: it ends early,
// without the call, when that component's entity is deactivated or destroyed.
engine::Routine DelayRun(float timer, std::function<void()> callback);

}  // namespace Nubrisk::Utils
