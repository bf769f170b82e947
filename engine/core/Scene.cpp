/*
 * Entities are held in two lists: entities_ owns each one, while roots_ only points at those at
 * the top of the tree. CreateEntity enters a new entity in both and Release takes it out of both,
 * but Adopt fills only entities_, so an adopted root also needs AddRoot. Teardown runs through
 * World::DestroyEntityNow, which calls back into Release.
 */
#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/core/Entity.h"
#include "engine/core/World.h"

namespace engine {

Scene::Scene(std::string name, int buildIndex, bool live)
    : name_(std::move(name)), buildIndex_(buildIndex), live_(live) {}

bool IsTimeHeld(const Entity& e) {
    const Scene* s = e.scene();
    return s && s->timeHeld();
}

Scene::~Scene() {
    DestroyAll();
}

Entity* Scene::CreateEntity(std::string_view name) {
    entities_.push_back(std::unique_ptr<Entity>(new Entity(name, this)));
    Entity* e = entities_.back().get();
    roots_.push_back(e);
    return e;
}

void Scene::AddRoot(Entity* e) {
    if (std::find(roots_.begin(), roots_.end(), e) == roots_.end()) roots_.push_back(e);
}

void Scene::RemoveRoot(Entity* e) {
    auto it = std::find(roots_.begin(), roots_.end(), e);
    if (it != roots_.end()) roots_.erase(it);
}

std::unique_ptr<Entity> Scene::Release(Entity* e) {
    RemoveRoot(e);
    auto it = std::find_if(entities_.begin(), entities_.end(), [e](auto& p) { return p.get() == e; });
    if (it == entities_.end()) return nullptr;
    std::unique_ptr<Entity> owned = std::move(*it);
    entities_.erase(it);
    return owned;
}

void Scene::Adopt(std::unique_ptr<Entity> e) {
    entities_.push_back(std::move(e));
}

void Scene::SetLive() {
    if (live_) return;
    live_ = true;
    // Activation can run component callbacks that add or remove roots, so the walk uses a copy of
    // the list.
    auto roots = roots_;
    for (Entity* r : roots) r->RefreshActive(true);
}

void Scene::DestroyAll() {
    // Children before parents is not needed: DestroyImmediate takes whole subtrees.
    while (!roots_.empty()) World::DestroyEntityNow(roots_.back());
    entities_.clear();
}

}  // namespace engine
