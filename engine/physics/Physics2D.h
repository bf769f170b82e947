#pragma once
// The 2D physics scene (Box2D) in the x-y plane: bodies are Rigidbody2D, colliders BoxCollider2D and
// CircleCollider2D; a collider without a body is static. Layer names are shared with Physics; the 2D layer
// collision matrix is its own. The simulation runs once per fixed step of the frame loop.
#include <limits>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ray.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit2D.h"

namespace engine {

class Collider2D;

class Physics2D {
public:
    static constexpr int AllLayers = -1;
    static constexpr int DefaultRaycastLayers = Physics::DefaultRaycastLayers;
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // Simulation settings. World::Reset puts them back to these defaults.
    static inline Vector2 gravity{0, -9.81f};
    static inline bool autoSimulation =
        true;  // off: bodies freeze (keeping their velocities) and no callbacks
    static inline bool queriesHitTriggers = true;
    static inline int velocityIterations = 8;
    static inline int positionIterations = 3;

    static void Simulate(float step);
    static void SyncTransforms();

    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);

    // Casts in the plane; a ray that starts inside a collider does not hit it.
    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance = kInfinity,
                                int layerMask = DefaultRaycastLayers);
    static std::vector<RaycastHit2D> RaycastAll(Vector2 origin, Vector2 direction, float distance = kInfinity,
                                                int layerMask = DefaultRaycastLayers);
    // A 3D ray (from a camera) against the colliders, each taken in the plane z = its entity's z: the nearest
    // along the ray first. This is how pointer events find 2D objects.
    static RaycastHit2D GetRayIntersection(
        const Ray& ray, float distance = kInfinity, int layerMask = DefaultRaycastLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static std::vector<RaycastHit2D> GetRayIntersectionAll(
        const Ray& ray, float distance = kInfinity, int layerMask = DefaultRaycastLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // The first collider (in creation order) containing the point.
    static Collider2D* OverlapPoint(Vector2 point, int layerMask = DefaultRaycastLayers);

    // Engine internals.
    static unsigned CollisionMaskOf(int layer);
    static unsigned matrixVersion();
    static void ResetSettings();
};

}  // namespace engine
