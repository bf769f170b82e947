#pragma once
// Hands a physics callback to the listeners of a collider: the components of its entity, then those of its
// body's entity when the collider sits on a child. The component list is copied first and every listener is
// checked again before its call, because callbacks may add, disable or destroy components.
#include <vector>

#include "engine/core/Entity.h"
#include "engine/core/Object.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/CollisionListener.h"

namespace engine {

template <class ColliderT, class F>
void DeliverToListeners(ColliderT* collider, F&& call) {
    Entity* first = &collider->entity();
    Entity* second = nullptr;
    if (auto* body = collider->attachedRigidbody(); body && &body->entity() != first)
        second = &body->entity();
    std::vector<Ref<Component>> targets;
    for (Entity* e : {first, second}) {
        if (!e) continue;
        for (auto& c : e->components())
            if (dynamic_cast<CollisionListener*>(c.get())) targets.emplace_back(c.get());
    }
    for (auto& ref : targets) {
        Component* c = ref.Get();
        if (!c || !c->isActiveAndEnabled()) continue;
        call(*dynamic_cast<CollisionListener*>(c));
    }
}

// The listener operation of each kind of contact, 3D or 2D by the argument's type.
inline void NotifyEnter(CollisionListener& l, Collider* other) {
    l.OnTriggerEnter(other);
}
inline void NotifyEnter(CollisionListener& l, Collider2D* other) {
    l.OnTriggerEnter2D(other);
}
inline void NotifyEnter(CollisionListener& l, const Collision& c) {
    l.OnCollisionEnter(c);
}
inline void NotifyEnter(CollisionListener& l, const Collision2D& c) {
    l.OnCollisionEnter2D(c);
}
inline void NotifyExit(CollisionListener& l, Collider* other) {
    l.OnTriggerExit(other);
}
inline void NotifyExit(CollisionListener& l, Collider2D* other) {
    l.OnTriggerExit2D(other);
}
inline void NotifyExit(CollisionListener& l, const Collision& c) {
    l.OnCollisionExit(c);
}
inline void NotifyExit(CollisionListener& l, const Collision2D& c) {
    l.OnCollisionExit2D(c);
}

// What a world hands its ContactLedger: the callbacks go to the listeners, a solid contact that begins
// with the details the world gathered for it (one Touch per begun pair; none on exit).
template <class World, class Touch>
struct ListenerSink {
    World* world;
    const std::vector<Touch>* details;

    template <class C>
    void Exit(C* self, C* other, bool trigger) {
        if (trigger) {
            DeliverToListeners(self, [&](CollisionListener& l) { NotifyExit(l, other); });
        } else {
            auto c = world->MakeCollision(nullptr, self, other);
            DeliverToListeners(self, [&](CollisionListener& l) { NotifyExit(l, c); });
        }
    }
    template <class C>
    void Enter(C* self, C* other, bool trigger, size_t index) {
        if (trigger) {
            DeliverToListeners(self, [&](CollisionListener& l) { NotifyEnter(l, other); });
        } else {
            auto c = world->MakeCollision(&(*details)[index], self, other);
            DeliverToListeners(self, [&](CollisionListener& l) { NotifyEnter(l, c); });
        }
    }
};

}  // namespace engine
