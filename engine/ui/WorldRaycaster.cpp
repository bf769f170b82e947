/*
 * Keeps one hook for the whole program and casts through it; a hit counts only if the hook returns
 * true and also sets an entity.
 */
#include "engine/ui/WorldRaycaster.h"

namespace engine {
namespace {

WorldRaycaster::Hook& hook() {
    static WorldRaycaster::Hook h;
    return h;
}

}  // namespace

void WorldRaycaster::Set(Hook h) {
    hook() = std::move(h);
}

bool WorldRaycaster::installed() {
    return static_cast<bool>(hook());
}

bool WorldRaycaster::Cast(Vector2 screen, WorldHit& hit) {
    hit = {};
    if (!hook()) return false;
    return hook()(screen, hit) && hit.entity != nullptr;
}

}  // namespace engine
