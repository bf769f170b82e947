/*
 * Coroutine that waits, then calls; by-value parameters keep the callback across the suspension.
 */
#include "sdk/UtilsRoutines.h"

namespace Nubrisk::Utils {

engine::Routine DelayRun(float timer, std::function<void()> callback) {
    co_await engine::WaitForSeconds(timer);
    if (callback) callback();
}

}  // namespace Nubrisk::Utils
