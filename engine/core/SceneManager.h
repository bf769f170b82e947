#pragma once
// Scenes by name from assets/Scenes/<name>.json. Loads are additive or single, take at least one frame, and
// can hold back activation: progress then stops at 0.9 until allowSceneActivation is set.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/AsyncOperation.h"

namespace engine {

class Scene;
class SceneBuild;
class Entity;

enum class LoadSceneMode { Single, Additive };

// A scene's name from its path: the file name without folders and extension ("Scenes/Boot.json" -> "Boot").
std::string SceneNameFromPath(std::string_view path);

class SceneLoadOperation : public AsyncOperation {
public:
    enum class Stage { Read, Building, Built, Activated };

    bool allowSceneActivation = true;
    std::string sceneName;
    Scene* scene = nullptr;  // set once the scene's entities exist (before activation)
    LoadSceneMode mode = LoadSceneMode::Additive;
    // Building: entities are being made, a few each frame; Built: all exist, waiting for allowSceneActivation.
    Stage stage = Stage::Read;
    bool failed = false;
};

class SceneManager {
public:
    SceneManager();
    ~SceneManager();

    // The scenes the app contains, as paths relative to the assets folder ("Scenes/Boot.json"); index 0
    // starts the app.
    void SetBuildList(std::vector<std::string> paths);
    const std::vector<std::string>& buildList() const { return buildList_; }
    bool LoadBuildListFile(const std::string& path);
    int BuildIndexOf(std::string_view name) const;
    std::string PathOf(std::string_view name) const;  // empty when no scene of that name exists

    // Null (with an error line) when there is no scene of that name.
    std::shared_ptr<SceneLoadOperation> LoadSceneAsync(std::string_view name,
                                                       LoadSceneMode mode = LoadSceneMode::Single);
    std::shared_ptr<AsyncOperation> UnloadSceneAsync(Scene* scene);
    // Loads and activates at once (start-up, tools and tests).
    Scene* LoadSceneNow(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    // Builds a scene from JSON text (tests and tools).
    Scene* LoadSceneFromText(std::string_view name, std::string_view json,
                             LoadSceneMode mode = LoadSceneMode::Additive);

    // The active scene receives the entities created without a parent (pools, effects, spawned items), so
    // they go when it unloads. A single load makes the new scene active; an additive one leaves it alone
    // until SetActiveScene (a level makes itself active while it plays). When the active scene unloads, the
    // first loaded scene left becomes active. Only a loaded, live scene can be made active (false otherwise).
    Scene* GetActiveScene() const { return active_; }
    bool SetActiveScene(Scene* s);
    Scene* persistentScene() const { return persistent_.get(); }
    Scene* prefabScene() const { return prefabs_.get(); }
    Scene* GetSceneByName(std::string_view name) const;
    std::vector<Scene*> loadedScenes() const;  // live, loaded scenes, persistent one last
    size_t sceneCount() const { return scenes_.size(); }

    // An empty live scene (start-up fallback, tests); the first scene made becomes active.
    Scene* CreateScene(std::string_view name);

    // How long a background load may build entities in one frame, in milliseconds (at least one root entity
    // with its children is built each frame); 0 builds a whole scene in the frame that reads it. The default
    // is 4 ms while a window is open, and 0 in headless runs, whose frame counts then do not depend on the
    // machine.
    void SetBuildBudget(double ms) { buildBudgetMs_ = ms; }
    double buildBudget() const;

private:
    friend class World;
    // Advances pending operations (between frames).
    void Process();
    void DestroyAllScenes();

    void Activate(SceneLoadOperation& op);
    void RemoveScene(Scene* s);

    std::vector<std::string> buildList_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    std::unique_ptr<Scene> persistent_;
    std::unique_ptr<Scene> prefabs_;
    Scene* active_ = nullptr;
    std::vector<std::shared_ptr<SceneLoadOperation>> loads_;
    std::vector<std::pair<Scene*, std::shared_ptr<AsyncOperation>>> unloads_;
    std::vector<std::pair<SceneLoadOperation*, std::unique_ptr<SceneBuild>>> builds_;
    double buildBudgetMs_ = -1;  // negative: the default
};

}  // namespace engine
