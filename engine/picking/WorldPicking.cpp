// The world ray cast of the UI event system: from the cameras through the pointer into the 3D and 2D physics
// worlds (PointerRaycaster). Installed at start-up, so every scene with colliders under a camera takes
// pointer events.
#include "engine/picking/PointerRaycaster.h"
#include "engine/ui/WorldRaycaster.h"

namespace engine {
namespace {

[[maybe_unused]] const bool installed = [] {
    WorldRaycaster::Set(&PointerRaycaster::Cast);
    return true;
}();

}  // namespace
}  // namespace engine
