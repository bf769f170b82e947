/*
 * Hands out version numbers counting up from 1, which leaves 0 to mark an empty slot.
 */
#include "engine/render/GpuSlot.h"

namespace engine {

uint64_t NextAssetVersion() {
    static uint64_t counter = 0;
    return ++counter;
}

}  // namespace engine
