#pragma once
// How pointer events reach world objects without the UI module depending on physics or cameras: whoever owns
// both installs a hook that casts a ray from the main camera through a screen point into the 3D physics
// world. The event system calls it when no widget is under the pointer. The hook survives World::Reset.
//
//   WorldRaycaster::Set([](Vector2 screen, WorldHit& hit) {
//       Camera* cam = Camera::main();
//       RaycastHit h;
//       if (!cam || !Physics::Raycast(cam->ScreenPointToRay({screen, 0}), h, cam->farClipPlane)) return
//       false; hit = {h.entity, h.point, h.normal, h.distance}; return true;
//   });
#include <functional>

#include "engine/core/Math.h"

namespace engine {

class Entity;

struct WorldHit {
    Entity* entity = nullptr;
    Vector3 point{0, 0, 0};
    Vector3 normal{0, 0, 0};
    float distance = 0;
};

class WorldRaycaster {
public:
    using Hook = std::function<bool(Vector2 screen, WorldHit& hit)>;
    static void Set(Hook hook);
    static void Clear() { Set(nullptr); }
    static bool installed();
    // False (nothing hit) without a hook.
    static bool Cast(Vector2 screen, WorldHit& hit);
};

}  // namespace engine
