/*
 * Connects the static 3D physics interface to the world object that does the work. A hook
 * installed during static initialization steps that world from the frame loop and resets it
 * together with the settings. Ray casts resolve their trigger option here, then go to the world's
 * single Cast function, while layer names go to the shared Layers table and collision rules to a
 * matrix private to this source file.
 */
#include "engine/physics/Physics.h"

#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/LayerMatrix.h"
#include "engine/physics/PhysicsWorld3D.h"

namespace engine {

namespace {

// Built on first use, so it is ready even if another static initializer asks for it early.
LayerMatrix& matrix() {
    static LayerMatrix m;
    return m;
}

// The value is unused; initializing it is what subscribes the two handlers.
[[maybe_unused]] const bool hooked = [] {
    World::Get().onPhysicsStep.Add([](float dt) {
        if (!Physics::autoSimulation) return;
        // A step does nothing while no 3D world exists, unlike Simulate, which goes through Get.
        if (auto* w = PhysicsWorld3D::IfExists()) w->Step(dt);
    });
    World::Get().onReset.Add([] {
        PhysicsWorld3D::Reset();
        Physics::ResetSettings();
    });
    return true;
}();

}  // namespace

void Physics::ResetSettings() {
    gravity = {0, -9.81f, 0};
    autoSimulation = true;
    queriesHitTriggers = true;
    // This also moves the matrix version, so a world comparing versions sees the reset.
    matrix().Reset();
}

void Physics::Simulate(float step) {
    // Written as a negation so that NaN is refused along with zero and negative steps.
    if (!(step > 0)) {
        Log::Warning("Physics.Simulate: the step must be positive");
        return;
    }
    PhysicsWorld3D::Get().Step(step);
}

void Physics::SyncTransforms() {
    if (auto* w = PhysicsWorld3D::IfExists()) w->Prepare();
}

std::string Physics::LayerToName(int layer) {
    return Layers::LayerToName(layer);
}

int Physics::NameToLayer(std::string_view name) {
    return Layers::NameToLayer(name);
}

void Physics::SetLayerName(int layer, std::string_view name) {
    Layers::SetLayerName(layer, name);
}

int Physics::GetMask(std::initializer_list<std::string_view> names) {
    return Layers::GetMask(names);
}

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    matrix().Ignore(layer1, layer2, ignore, "Physics");
}

bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
    return matrix().Ignored(layer1, layer2);
}

unsigned Physics::CollisionMaskOf(int layer) {
    return matrix().MaskOf(layer);
}
unsigned Physics::matrixVersion() {
    return matrix().version();
}

namespace {
bool HitsTriggers(QueryTriggerInteraction q) {
    // The global flag is read at each query, so changing it affects the next cast; Ignore and
    // Collide override it.
    return q == QueryTriggerInteraction::UseGlobal ? Physics::queriesHitTriggers
                                                   : q == QueryTriggerInteraction::Collide;
}
}  // namespace

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
    auto hits =
        PhysicsWorld3D::Get().Cast(ray, maxDistance, layerMask, HitsTriggers(triggers), true, nullptr);
    // On a miss the caller's hit is left as it was.
    if (hits.empty()) return false;
    hit = hits.front();
    return true;
}

bool Physics::Raycast(const Ray& ray, float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    RaycastHit ignored;
    return Raycast(ray, ignored, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
    return Raycast(Ray(origin, direction), hit, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask,
                                            QueryTriggerInteraction triggers) {
    return PhysicsWorld3D::Get().Cast(ray, maxDistance, layerMask, HitsTriggers(triggers), false, nullptr);
}

}  // namespace engine
