#pragma once
// A loaded scene owns its entities. Only "live" scenes run their entities' lifecycle: a scene being loaded in
// the background (activation held back) and the prefab store hold entities that are not live.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Entity;

class Scene {
public:
    Scene(std::string name, int buildIndex, bool live);
    ~Scene();

    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    bool isLoaded() const { return loaded_; }
    bool isLive() const { return live_; }
    std::vector<Entity*> GetRootEntities() const { return roots_; }
    size_t entityCount() const { return entities_.size(); }
    const std::vector<std::unique_ptr<Entity>>& entities() const { return entities_; }

    // While this says so, the scene's time stands still and the rest of the app runs on: its components get
    // no fixed, per-frame or late callbacks, its routines do not resume (their game-time waits are put off),
    // its bodies keep their poses and velocities, and its animators and particles do not advance. Read once
    // at the start of each frame.
    std::function<bool()> timeHold;
    bool timeHeld() const { return timeHeld_; }

private:
    friend class Entity;
    friend class World;
    friend class SceneManager;
    friend class SceneLoader;

    Entity* CreateEntity(std::string_view name);
    void AddRoot(Entity* e);
    void RemoveRoot(Entity* e);
    std::unique_ptr<Entity> Release(Entity* e);
    void Adopt(std::unique_ptr<Entity> e);
    void SetLive();  // activates the entities: Awake, OnEnable
    void DestroyAll();

    bool loaded_ = false;
    std::string name_;
    int buildIndex_;
    bool live_;
    bool timeHeld_ = false;
    std::vector<std::unique_ptr<Entity>> entities_;
    std::vector<Entity*> roots_;
};

// Whether the entity's scene has its time held this frame (false for an entity without a scene).
bool IsTimeHeld(const Entity& e);

}  // namespace engine
