#pragma once
// Hands a physics callback to the listeners of a collider: the components of its entity, then those of its
// body's entity when the collider sits on a child. The component list is copied first and every listener is
// checked again before its call, because callbacks may add, disable or destroy components.
#include <vector>

#include "engine/core/Entity.h"
#include "engine/core/Object.h"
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

}  // namespace engine
