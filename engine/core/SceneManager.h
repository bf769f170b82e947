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
class Entity;

enum class LoadSceneMode { Single, Additive };

class SceneLoadOperation : public AsyncOperation {
public:
    bool allowSceneActivation = true;
    std::string sceneName;
    Scene* scene = nullptr;  // set once the scene's entities exist (before activation)
    LoadSceneMode mode = LoadSceneMode::Additive;
    int stage = 0;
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

    Scene* activeScene() const { return active_; }
    void SetActiveScene(Scene* s) { active_ = s; }
    Scene* persistentScene() const { return persistent_.get(); }
    Scene* prefabScene() const { return prefabs_.get(); }
    Scene* GetSceneByName(std::string_view name) const;
    std::vector<Scene*> loadedScenes() const;  // live, loaded scenes, persistent one last
    size_t sceneCount() const { return scenes_.size(); }

    // Engine internals: advance pending operations (between frames).
    void Process();
    void DestroyAllScenes();
    Scene* CreateScene(std::string_view name);

private:
    void Activate(SceneLoadOperation& op);
    void RemoveScene(Scene* s);

    std::vector<std::string> buildList_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    std::unique_ptr<Scene> persistent_;
    std::unique_ptr<Scene> prefabs_;
    Scene* active_ = nullptr;
    std::vector<std::shared_ptr<SceneLoadOperation>> loads_;
    std::vector<std::pair<Scene*, std::shared_ptr<AsyncOperation>>> unloads_;
};

}  // namespace engine
