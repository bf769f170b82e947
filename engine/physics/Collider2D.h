#pragma once
// Base of the 2D colliders. A collider belongs to the nearest Rigidbody2D on its entity or an ancestor;
// without one it is static (it still follows its entity when code moves it). Its outline is taken from the
// entity's full transform projected on the x-y plane, so scaled, mirrored and child colliders keep their
// place on the body.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class b2Fixture;

namespace engine {

class Rigidbody2D;
struct Body2D;
class PhysicsWorld2D;
template <class>
class ContactLedger;

// A collider's outline in some frame: a convex polygon or a circle.
struct Outline2D {
    bool circle = false;
    std::vector<Vector2> points;  // polygon corners
    Vector2 center{0, 0};         // circle
    float radius = 0;
};

class Collider2D : public Component {
public:
    ~Collider2D() override;

    Vector2 offset{0, 0};  // in the entity's local space
    bool isTrigger = false;
    float friction = 0.4f;
    float bounciness = 0.0f;

    Rigidbody2D* attachedRigidbody() const;
    bool OverlapPoint(Vector2 point) const;

    void OnEnable() override;
    void OnDisable() override;

    // The outline in world space (x-y plane).
    virtual Outline2D WorldOutline() const = 0;

private:
    friend class PhysicsWorld2D;
    template <class>
    friend class ContactLedger;

    Body2D* home_ = nullptr;
    b2Fixture* fixture_ = nullptr;
    bool registered_ = false;
    uint64_t serial_ = 0;
    int layer_ = 0;
    Outline2D built_;  // body-local outline of the fixture
    bool builtTrigger_ = false;
    float builtFriction_ = 0, builtBounciness_ = 0;
};

}  // namespace engine
