#pragma once
// A guard's cone of sight: a flat fan mesh drawn on this entity (count triangles from the origin, range long,
// angle wide, opening along the local forward) and the test whether a point lies in the cone.
//
//   {"type": "Gameplay.FieldOfView", "range": 3, "angle": 90, "count": 12, "obstacleMask": ["Default"]}
//   with a MeshFilter and a MeshRenderer whose material is transparent, e.g.
//   {"type": "MeshRenderer", "materials": [{"shader": "Unlit", "color": [1, 0.9, 0.2, 0.35],
//                                           "transparent": true, "doubleSided": true}]}
//
// A fan missing from the data is built when the component wakes.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/core/Math.h"

namespace engine {
class Mesh;
class MeshFilter;
class MeshRenderer;
}  // namespace engine

class FieldOfView : public engine::Component {
public:
    engine::Ref<engine::MeshFilter> meshFilter;  // this entity's when not set
    engine::Ref<engine::MeshRenderer> meshRenderer;
    std::shared_ptr<engine::Mesh> mesh;
    float range = 0.5f;  // world units
    float angle = 180;   // degrees, at most 180
    int count = 10;      // fan triangles
    // Layers whose colliders block the sight in IsVisible (none by default).
    engine::LayerMask obstacleMask = 0;

    void Awake() override;

    void SetupFOV(float range, float angle);
    void UpdateMesh();
    void GenerateMesh();
    // The fan's vertices in local space: the origin, then count + 1 points on the arc from left to right.
    std::vector<engine::Vector3> GetRayCastPoints() const;
    void ClearMesh();

    // Whether a world position lies within angle / 2 of the local forward, in the horizontal plane; points
    // beside or behind are out, and so is a point exactly on the cone's edge. Distance is not tested.
    bool CheckHit(engine::Vector3 position) const;
    // CheckHit within range (horizontal distance), with no collider of obstacleMask between this entity and
    // the position.
    bool IsVisible(engine::Vector3 position) const;
};
