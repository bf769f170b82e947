#pragma once
// Base of the 3D colliders. A collider belongs to the nearest Rigidbody on its entity or an ancestor; without
// one it is static (it still follows its entity when code moves it). Triggers report overlaps and never push.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ray.h"
#include "engine/physics/RaycastHit.h"

namespace engine {

class Rigidbody;
struct Body3D;
class PhysicsWorld3D;
template <class>
class ContactLedger;

// The primitive a collider stands for, in world units (the entity's scale applied).
struct ColliderShape {
    enum class Kind { Box, Sphere, Capsule } kind = Kind::Box;
    Vector3 halfExtents{0.5f, 0.5f, 0.5f};  // box
    float radius = 0.5f;                    // sphere, capsule
    float height = 2.0f;                    // capsule, end to end
    int axis = 1;                           // capsule: 0 x, 1 y, 2 z
    Vector3 center{0, 0, 0};                // in the entity's frame, scaled
    friend bool operator==(const ColliderShape&, const ColliderShape&) = default;
};

class Collider : public Component {
public:
    ~Collider() override;

    Vector3 center{0, 0, 0};  // in the entity's local space
    bool isTrigger = false;

    // The body this collider moves with; null for a static collider.
    Rigidbody* attachedRigidbody() const;
    // Casts against this collider only.
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const;

    void OnEnable() override;
    void OnDisable() override;

    // The primitive for an entity of the given (lossy) scale.
    virtual ColliderShape Shape(Vector3 scale) const = 0;

private:
    friend class PhysicsWorld3D;
    template <class>
    friend class ContactLedger;

    Body3D* home_ = nullptr;  // the physics object holding this collider's shape (null until the next step)
    int childIndex_ = -1;     // index in that object's compound shape
    bool registered_ = false;
    uint64_t serial_ = 0;  // registration order: keys contact pairs
    ColliderShape builtShape_;
    Vector3 builtLocalPosition_{0, 0, 0};  // pose relative to the home object when the shape was built
    Quaternion builtLocalRotation_{1, 0, 0, 0};
};

}  // namespace engine
