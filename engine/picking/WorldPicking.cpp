// The default world ray cast of the UI event system: from the main camera through the pointer into the 3D
// physics world. Installed at start-up, so every scene with colliders under a camera takes pointer events.
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/render/Camera.h"
#include "engine/ui/WorldRaycaster.h"

namespace engine {
namespace {

bool CastFromMainCamera(Vector2 screen, WorldHit& hit) {
    Camera* camera = Camera::main();
    if (!camera) return false;
    RaycastHit h;
    if (!Physics::Raycast(camera->ScreenPointToRay({screen, 0}), h, camera->farClipPlane)) return false;
    hit = {h.entity, h.point, h.normal, h.distance};
    return true;
}

[[maybe_unused]] const bool installed = [] {
    WorldRaycaster::Set(CastFromMainCamera);
    return true;
}();

}  // namespace
}  // namespace engine
