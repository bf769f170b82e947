/*
 * Loads templates by path and caches a handle to each root entity. On a miss, Load reads the JSON
 * file, populates the world's prefab scene with it and picks out the roots this file added;
 * exactly one is required. A failed load isn't cached, so the next call tries again.
 */
#include "engine/core/Prefabs.h"

#include <algorithm>
#include <map>
#include <ranges>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Entity.h"
#include "engine/core/FileSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"

namespace engine {
namespace {
std::map<std::string, Ref<Entity>, std::less<>>& cache() {
    static std::map<std::string, Ref<Entity>, std::less<>> c;
    return c;
}
}  // namespace

Entity* Prefabs::Load(std::string_view path) {
    auto& c = cache();
    // The handle is tested too: a template destroyed since it was cached reads as null and is
    // loaded afresh.
    if (auto it = c.find(path); it != c.end() && it->second) return it->second.Get();
    std::string file = FileSystem::Join(Application::dataPath(), std::string(path) + ".json");
    std::string error;
    auto text = FileSystem::ReadText(file, &error);
    if (!text) {
        Log::Error("Template " + std::string(path) + " not found (" + error + ")");
        return nullptr;
    }
    Scene& store = *World::Get().scenes().prefabScene();
    // Roots past this count are taken as new, which relies on the scene appending its roots in
    // order.
    size_t before = store.GetRootEntities().size();
    SceneLoader::Populate(store, *text, file);
    // Templates this one names ({"prefab": ...}) were loaded into the store along the way: they are not ours.
    std::vector<Entity*> own;
    for (Entity* e : store.GetRootEntities() | std::views::drop(before))
        if (std::none_of(c.begin(), c.end(), [e](const auto& entry) { return entry.second == e; }))
            own.push_back(e);
    if (own.size() != 1) {
        Log::Error("Template " + std::string(path) + " must hold exactly one root entity");
        // Removes only this file's roots; templates it pulled in stay cached and usable.
        for (Entity* e : own) World::DestroyEntityNow(e);
        return nullptr;
    }
    Entity* root = own.front();
    c[std::string(path)] = root;
    return root;
}

void Prefabs::Clear() {
    // Drops the handles only; this call doesn't destroy the entities.
    cache().clear();
}

}  // namespace engine
