#pragma once
// How pointer events reach world objects without the UI module depending on physics or cameras: whoever owns
// both installs a hook that casts a ray through a screen point into the world. The event system calls it
// when no widget is under the pointer. The hook survives World::Reset. The engine installs
// PointerRaycaster::Cast (engine/picking): cameras with their event masks, 3D and 2D colliders, triggers
// passed through unless opted in. Tests may install their own:
//
//   WorldRaycaster::Set([](Vector2 screen, WorldHit& hit) { ... return hit.entity != nullptr; });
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
