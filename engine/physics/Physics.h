#pragma once
// The 3D physics scene (Bullet) and the project's named layers. Bodies and colliders are components
// (Rigidbody, BoxCollider, SphereCollider, CapsuleCollider); this is the world-wide part: gravity, the layer
// collision matrix, ray casts and the automatic simulation, which runs once per fixed step of the frame loop.
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/Math.h"
#include "engine/core/Ray.h"
#include "engine/physics/RaycastHit.h"

namespace engine {

enum class QueryTriggerInteraction : int32_t { UseGlobal = 0, Ignore = 1, Collide = 2 };

class Physics {
public:
    static constexpr int kLayerCount = Layers::kCount;
    static constexpr int kIgnoreRaycastLayer = Layers::kIgnoreRaycast;
    static constexpr int AllLayers = -1;
    static constexpr int DefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // Simulation settings. World::Reset puts them back to these defaults.
    static inline Vector3 gravity{0, -9.81f, 0};
    static inline bool autoSimulation =
        true;  // off: bodies freeze (keeping their velocities) and no callbacks
    static inline bool queriesHitTriggers = true;  // what UseGlobal means for ray casts

    // Steps the 3D scene by hand (what the frame loop does each fixed step while autoSimulation is on).
    static void Simulate(float step);
    // Pushes entity poses moved by code into the physics scene now (ray casts do this themselves).
    static void SyncTransforms();

    // Layers: the project's one table (engine/core/Layers.h); an unnamed layer reads as "" and an unknown
    // name as -1.
    static std::string LayerToName(int layer);
    static int NameToLayer(std::string_view name);
    static void SetLayerName(int layer, std::string_view name);
    // Bit mask of the named layers; unknown names are skipped with a warning.
    static int GetMask(std::initializer_list<std::string_view> names);

    // The layer collision matrix (symmetric; everything collides by default). Applies to triggers too.
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);

    // The nearest collider on a layer of layerMask that the ray meets within maxDistance.
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity,
                        int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Ray& ray, float maxDistance = kInfinity, int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = kInfinity,
                        int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Every collider the ray meets, nearest first.
    static std::vector<RaycastHit> RaycastAll(
        const Ray& ray, float maxDistance = kInfinity, int layerMask = DefaultRaycastLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // Engine internals: the matrix as bit rows, and a counter that changes whenever the matrix does.
    static unsigned CollisionMaskOf(int layer);
    static unsigned matrixVersion();
    static void ResetSettings();
};

}  // namespace engine
