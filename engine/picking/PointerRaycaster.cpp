/*
 * Finds the world object under a screen point. Cast walks the cameras from the last drawn to the
 * first and hands each eligible one to CastFrom, which builds a ray and keeps the nearest result
 * from 3D colliders, 2D colliders and world canvases. The main camera with default settings is the
 * fallback.
 */
#include "engine/picking/PointerRaycaster.h"

#include <algorithm>

#include "engine/core/Entity.h"
#include "engine/core/Fields.h"
#include "engine/core/LayerField.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/RaycastHit2D.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/WorldRaycaster.h"

namespace engine {

ZP_COMPONENT(PointerRaycaster, "PointerRaycaster") {
    type.Field("eventMask", &PointerRaycaster::eventMask);
    type.Field("hitTriggers", &PointerRaycaster::hitTriggers);
    type.Field("include3D", &PointerRaycaster::include3D);
    type.Field("include2D", &PointerRaycaster::include2D);
    type.Field("includeWorldCanvases", &PointerRaycaster::includeWorldCanvases);
}

bool PointerRaycaster::CastFrom(const Camera& camera, const PointerRaycaster* settings, Vector2 screen,
                                WorldHit& hit) {
    static const PointerRaycaster defaults;
    const PointerRaycaster& s = settings ? *settings : defaults;
    // Outside the viewport nothing is cast. As on any miss, hit keeps its former value.
    if (!camera.pixelRect().Contains(screen)) return false;
    // A layer must be in all three masks, so what the camera does not draw cannot be picked.
    int mask = camera.cullingMask & s.eventMask & Physics::DefaultRaycastLayers;
    auto triggers = s.hitTriggers ? QueryTriggerInteraction::Collide : QueryTriggerInteraction::Ignore;
    Ray ray = camera.ScreenPointToRay({screen, 0});
    float reach = camera.farClipPlane;
    bool found = false;
    if (s.include3D) {
        RaycastHit h;
        if (Physics::Raycast(ray, h, reach, mask, triggers)) {
            hit = {h.entity, h.point, h.normal, h.distance};
            found = true;
        }
    }
    if (s.include2D) {
        RaycastHit2D h = Physics2D::GetRayIntersection(ray, reach, mask, triggers);
        // Both distances run along the same 3D ray and can be compared directly. At equal distance
        // the 3D hit stays.
        if (h && (!found || h.distance < hit.distance)) {
            // A 2D collider has no depth normal, so one is made facing back along z: a ray going
            // towards +z gets (0, 0, -1).
            Vector3 facing{0, 0, ray.direction.z > 0 ? -1.0f : 1.0f};
            hit = {h.entity, ray.GetPoint(h.distance), facing, h.distance};
            found = true;
        }
    }
    if (s.includeWorldCanvases) {
        // Kept from call to call: a steady frame allocates nothing.
        static std::vector<Canvas*> canvases;
        Canvas::WorldCanvases(canvases);
        for (Canvas* canvas : canvases) {
            if (!LayerMask(mask).Contains(canvas->entity().layer)) continue;
            WorldHit h;
            // Unlike the 2D test this accepts a tie, letting a widget lying on a collider's face
            // win; between canvases at equal distance the later one wins.
            if (canvas->RaycastWorld(camera, ray, reach, h) && (!found || h.distance <= hit.distance)) {
                hit = h;
                found = true;
            }
        }
    }
    return found;
}

bool PointerRaycaster::Cast(Vector2 screen, WorldHit& hit) {
    // Drawing order, last drawn first: what lies on top takes the pointer.
    std::vector<Camera*> cameras = Camera::allCameras();
    bool anyRaycaster = false;
    for (auto it = cameras.rbegin(); it != cameras.rend(); ++it) {
        Camera* camera = *it;
        if (camera->targetTexture) continue;  // draws into a texture, not on the screen
        auto* raycaster = camera->entity().GetComponent<PointerRaycaster>();
        // Skipped cameras do not set anyRaycaster, so with every raycaster disabled the main
        // camera picks again.
        if (!raycaster || !raycaster->isActiveAndEnabled()) continue;
        anyRaycaster = true;
        // The first camera with a hit ends the search, even if a camera drawn earlier would have a
        // nearer one.
        if (CastFrom(*camera, raycaster, screen, hit)) return true;
    }
    if (anyRaycaster) return false;
    Camera* main = Camera::main();
    return main && !main->targetTexture && CastFrom(*main, nullptr, screen, hit);
}

}  // namespace engine
