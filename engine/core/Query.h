#pragma once
// Queries over the loaded scenes, in the order their entities were created.
#include <vector>

#include "engine/core/Entity.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"

namespace engine {

// Components of type T on entities active in the hierarchy (or on every entity with includeInactive).
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    std::vector<T*> out;
    for (Scene* s : World::Get().scenes().loadedScenes())
        for (auto& e : s->entities()) {
            if (!includeInactive && !e->activeInHierarchy()) continue;
            if (e->isDestroyed()) continue;
            for (auto& c : e->components())
                if (auto* t = dynamic_cast<T*>(c.get()); t && !c->isDestroyed()) out.push_back(t);
        }
    return out;
}

template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    for (Scene* s : World::Get().scenes().loadedScenes())
        for (auto& e : s->entities()) {
            if ((!includeInactive && !e->activeInHierarchy()) || e->isDestroyed()) continue;
            if (T* t = e->GetComponent<T>()) return t;
        }
    return nullptr;
}

// First entity with that name in the loaded scenes (active ones only).
Entity* FindEntity(std::string_view name);

}  // namespace engine
