/*
 * Ties a 2D collider's enabled state to its registration with the physics world. Enabling
 * registers it; disabling and destruction both unregister it, and skip that when no world exists.
 */
#include "engine/physics/Collider2D.h"

#include "engine/core/Entity.h"
#include "engine/core/Fields.h"
#include "engine/physics/PhysicsWorld2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine {

ZP_COMPONENT(Collider2D, "Collider2D") {
    type.Field("offset", &Collider2D::offset);
    type.Field("isTrigger", &Collider2D::isTrigger);
    type.Field("friction", &Collider2D::friction);
    type.Field("bounciness", &Collider2D::bounciness);
}

Collider2D::~Collider2D() {
    if (auto* w = PhysicsWorld2D::IfExists()) w->Unregister(this);
}

void Collider2D::OnEnable() {
    PhysicsWorld2D::Get().Register(this);
}

void Collider2D::OnDisable() {
    if (auto* w = PhysicsWorld2D::IfExists()) w->Unregister(this);
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
    // Once the world has given the collider a home, that answers directly; before then the nearest
    // active, enabled body up the hierarchy is searched for.
    if (home_) return home_->rigidbody;
    for (Entity* e = &entity(); e; e = e->parent())
        if (auto* r = e->GetComponent<Rigidbody2D>(); r && r->isActiveAndEnabled()) return r;
    return nullptr;
}

bool Collider2D::OverlapPoint(Vector2 point) const {
    if (!registered_) return false;
    PhysicsWorld2D::Get().Prepare();
    // Even after Prepare there may be no fixture, which counts as not containing the point.
    return fixture_ && fixture_->TestPoint(b2Vec2(point.x, point.y));
}

}  // namespace engine
