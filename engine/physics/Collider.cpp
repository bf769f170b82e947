/*
 * Keeps a collider registered with the 3D physics world while it is enabled, and answers which
 * rigidbody it belongs to and whether a ray hits it.
 */
#include "engine/physics/Collider.h"

#include "engine/core/Entity.h"
#include "engine/core/Fields.h"
#include "engine/physics/PhysicsWorld3D.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

ZP_COMPONENT(Collider, "Collider") {
    type.Field("center", &Collider::center);
    type.Field("isTrigger", &Collider::isTrigger);
}

Collider::~Collider() {
    // May follow the call in OnDisable, so Unregister can run twice for one collider.
    if (auto* w = PhysicsWorld3D::IfExists()) w->Unregister(this);
}

void Collider::OnEnable() {
    PhysicsWorld3D::Get().Register(this);
}

void Collider::OnDisable() {
    if (auto* w = PhysicsWorld3D::IfExists()) w->Unregister(this);
}

Rigidbody* Collider::attachedRigidbody() const {
    // Once placed, the home body decides, and a static one counts as no rigidbody.
    if (home_) return home_->kind == BodyKind::Static ? nullptr : home_->rigidbody;
    // Not placed yet (enabled since the last step): the body it will join.
    for (Entity* e = &entity(); e; e = e->parent())
        if (auto* r = e->GetComponent<Rigidbody>(); r && r->isActiveAndEnabled()) return r;
    return nullptr;
}

bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
    // On a miss, or while not registered, hit is left untouched.
    if (!registered_) return false;
    auto hits = PhysicsWorld3D::Get().Cast(ray, maxDistance, -1, true, true, this);
    if (hits.empty()) return false;
    hit = hits.front();
    return true;
}

}  // namespace engine
