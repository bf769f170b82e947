/*
 * Connects the static 2D physics interface to its world, with a collision matrix and settings
 * separate from the 3D ones. The frame loop steps the world through a hook installed during static
 * initialization, and a world reset also restores the settings. Queries go to the world, and those
 * wanting one result take the first of the returned list.
 */
#include "engine/physics/Physics2D.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/LayerMatrix.h"
#include "engine/physics/PhysicsWorld2D.h"

namespace engine {

namespace {

// Internal linkage keeps this apart from the 3D function of the same name.
LayerMatrix& matrix() {
    static LayerMatrix m;
    return m;
}

[[maybe_unused]] const bool hooked = [] {
    World::Get().onPhysicsStep.Add([](float dt) {
        // Checked on every step, so switching the flag takes effect at the next one.
        if (!Physics2D::autoSimulation) return;
        if (auto* w = PhysicsWorld2D::IfExists()) w->Step(dt);
    });
    World::Get().onReset.Add([] {
        PhysicsWorld2D::Reset();
        Physics2D::ResetSettings();
    });
    return true;
}();

}  // namespace

// These values repeat the initializers in the class declaration; change both together, or a reset
// will give different settings from a fresh start.
void Physics2D::ResetSettings() {
    gravity = {0, -9.81f};
    autoSimulation = true;
    queriesHitTriggers = true;
    velocityIterations = 8;
    positionIterations = 3;
    matrix().Reset();
}

void Physics2D::Simulate(float step) {
    // A NaN step fails this test too, because any comparison with NaN is false.
    if (!(step > 0)) {
        Log::Warning("Physics2D.Simulate: the step must be positive");
        return;
    }
    PhysicsWorld2D::Get().Step(step);
}

void Physics2D::SyncTransforms() {
    if (auto* w = PhysicsWorld2D::IfExists()) w->Prepare();
}

void Physics2D::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    matrix().Ignore(layer1, layer2, ignore, "Physics2D");
}

bool Physics2D::GetIgnoreLayerCollision(int layer1, int layer2) {
    return matrix().Ignored(layer1, layer2);
}

unsigned Physics2D::CollisionMaskOf(int layer) {
    return matrix().MaskOf(layer);
}
unsigned Physics2D::matrixVersion() {
    return matrix().version();
}

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, int layerMask) {
    auto hits = PhysicsWorld2D::Get().Raycast(origin, direction, distance, layerMask, true);
    // A miss is a default-constructed hit, so callers must examine the result itself; no separate
    // flag is returned.
    return hits.empty() ? RaycastHit2D{} : hits.front();
}

std::vector<RaycastHit2D> Physics2D::RaycastAll(Vector2 origin, Vector2 direction, float distance,
                                                int layerMask) {
    return PhysicsWorld2D::Get().Raycast(origin, direction, distance, layerMask, false);
}

namespace {
bool HitsTriggers(QueryTriggerInteraction q) {
    // With queriesHitTriggers true, UseGlobal and Collide give true and Ignore gives false.
    return q == QueryTriggerInteraction::UseGlobal ? Physics2D::queriesHitTriggers
                                                   : q == QueryTriggerInteraction::Collide;
}
}  // namespace

RaycastHit2D Physics2D::GetRayIntersection(const Ray& ray, float distance, int layerMask,
                                           QueryTriggerInteraction triggers) {
    // The two flags are adjacent bools and easy to swap: first whether only the nearest hit is
    // wanted, then whether triggers count.
    auto hits = PhysicsWorld2D::Get().RayIntersection(ray, distance, layerMask, true, HitsTriggers(triggers));
    return hits.empty() ? RaycastHit2D{} : hits.front();
}

std::vector<RaycastHit2D> Physics2D::GetRayIntersectionAll(const Ray& ray, float distance, int layerMask,
                                                           QueryTriggerInteraction triggers) {
    return PhysicsWorld2D::Get().RayIntersection(ray, distance, layerMask, false, HitsTriggers(triggers));
}

Collider2D* Physics2D::OverlapPoint(Vector2 point, int layerMask) {
    return PhysicsWorld2D::Get().OverlapPoint(point, layerMask);
}

}  // namespace engine
