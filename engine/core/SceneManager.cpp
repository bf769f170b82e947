/*
 * Owns the scenes and moves queued loads and unloads forward each time Process runs.
 * LoadSceneAsync only queues an operation; Process reads its file, puts a Scene in scenes_ and a
 * SceneBuild in builds_, builds over one or more calls, and activates the scene in a later call.
 * LoadSceneNow and LoadSceneFromText do this work at once. Scenes leave scenes_ through
 * RemoveScene, which also clears the raw pointers that active_ and the pending loads hold to them.
 */
#include "engine/core/SceneManager.h"

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/Backends.h"
#include "engine/core/Entity.h"
#include "engine/core/FileSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"

namespace engine {
namespace fs = std::filesystem;

// Folders are cut first, so a dot in a folder name is not taken for the extension: "v1.2/Boot"
// gives "Boot". Only the last extension goes: "Boot.old.json" gives "Boot.old".
std::string SceneNameFromPath(std::string_view path) {
    size_t slash = path.find_last_of('/');
    if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
    size_t dot = path.find_last_of('.');
    if (dot != std::string_view::npos) path = path.substr(0, dot);
    return std::string(path);
}

// These two scenes stay outside scenes_, so a single load, which removes the other scenes there,
// does not touch them.
SceneManager::SceneManager()
    : persistent_(std::make_unique<Scene>("DontDestroyOnLoad", -1, true)),
      prefabs_(std::make_unique<Scene>("Templates", -1, false)) {
    persistent_->loaded_ = true;
}

SceneManager::~SceneManager() = default;

void SceneManager::SetBuildList(std::vector<std::string> paths) {
    buildList_ = std::move(paths);
}

// The old list is replaced only at the end, so a missing or malformed file leaves it as it was.
// Entries that are not strings are skipped and take no index: ["A", 3, "B"] puts B at index 1.
bool SceneManager::LoadBuildListFile(const std::string& path) {
    auto text = FileSystem::ReadText(path);
    if (!text) {
        Log::Error("Scene build list " + path + " not found");
        return false;
    }
    // With exceptions off, bad text gives a discarded value instead of a throw.
    auto j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.contains("scenes") || !j["scenes"].is_array()) {
        Log::Error("Scene build list " + path + " is malformed");
        return false;
    }
    std::vector<std::string> list;
    for (auto& s : j["scenes"])
        if (s.is_string()) list.push_back(s.get<std::string>());
    buildList_ = std::move(list);
    return true;
}

// Compares bare names, so of two listed files with the same name in different folders the first
// wins.
int SceneManager::BuildIndexOf(std::string_view name) const {
    for (size_t i = 0; i < buildList_.size(); ++i)
        if (SceneNameFromPath(buildList_[i]) == name) return static_cast<int>(i);
    return -1;
}

// A listed scene uses its path from the build list; other names fall back to "Scenes/<name>.json".
// An empty name or one containing ".." gives no path, listed or not.
std::string SceneManager::PathOf(std::string_view name) const {
    int index = BuildIndexOf(name);
    std::string rel = index >= 0 ? buildList_[index] : "Scenes/" + std::string(name) + ".json";
    if (name.empty() || name.find("..") != std::string_view::npos) return {};
    std::string full = FileSystem::Join(Application::dataPath(), rel);
    return FileSystem::Exists(full) ? full : std::string();
}

Scene* SceneManager::CreateScene(std::string_view name) {
    scenes_.push_back(std::make_unique<Scene>(std::string(name), BuildIndexOf(name), true));
    Scene* s = scenes_.back().get();
    s->loaded_ = true;
    if (!active_) active_ = s;
    return s;
}

// Checks the path now so that a wrong name fails at the call; the file itself is read in Process,
// which looks the path up again.
std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
    if (PathOf(name).empty()) {
        Log::Error("Scene '" + std::string(name) +
                   "' couldn't be loaded: it is not in the build list and no file exists");
        return nullptr;
    }
    auto op = std::make_shared<SceneLoadOperation>();
    op->sceneName = std::string(name);
    op->mode = mode;
    loads_.push_back(op);
    return op;
}

// Load errors do not stop the scene from going live. It joins scenes_ only after the old scenes
// are gone, so the removal loop need not skip it.
Scene* SceneManager::LoadSceneFromText(std::string_view name, std::string_view json, LoadSceneMode mode) {
    auto scene = std::make_unique<Scene>(std::string(name), BuildIndexOf(name), false);
    Scene* s = scene.get();
    SceneLoader::Populate(*s, json, name);
    if (mode == LoadSceneMode::Single) {
        // RemoveScene erases from scenes_, so the loop walks a copy of the pointers.
        std::vector<Scene*> old;
        for (auto& p : scenes_) old.push_back(p.get());
        for (Scene* o : old) RemoveScene(o);
    }
    scenes_.push_back(std::move(scene));
    s->loaded_ = true;
    if (!active_ || mode == LoadSceneMode::Single) active_ = s;
    s->SetLive();
    return s;
}

Scene* SceneManager::LoadSceneNow(std::string_view name, LoadSceneMode mode) {
    std::string path = PathOf(name);
    if (path.empty()) {
        Log::Error("Scene '" + std::string(name) + "' couldn't be loaded: no such scene");
        return nullptr;
    }
    auto text = FileSystem::ReadText(path);
    if (!text) {
        Log::Error("Scene '" + std::string(name) + "' couldn't be read");
        return nullptr;
    }
    return LoadSceneFromText(name, *text, mode);
}

// Unlike in LoadSceneFromText, the new scene is already in scenes_, so a single load has to leave
// it out of the removal. Scenes that other loads are still building are removed too.
void SceneManager::Activate(SceneLoadOperation& op) {
    if (op.mode == LoadSceneMode::Single) {
        std::vector<Scene*> old;
        for (auto& p : scenes_)
            if (p.get() != op.scene) old.push_back(p.get());
        for (Scene* o : old) RemoveScene(o);
    }
    op.scene->loaded_ = true;
    if (!active_ || op.mode == LoadSceneMode::Single) active_ = op.scene;
    op.scene->SetLive();
}

// A load needs at least two calls: Read runs straight on into Building, but Built is handled only
// in a later call. With a budget of 0, the first call builds everything and the second activates.
void SceneManager::Process() {
    // Unloads first: a level swap unloads the old scene and activates the new one in the same frame.
    auto unloads = std::move(unloads_);
    // A moved-from vector has no promised content. Unloads requested during the loop land here and
    // wait for the next call.
    unloads_.clear();
    for (auto& [scene, op] : unloads) {
        RemoveScene(scene);
        op->Complete();
    }
    // Walks a copy, so a load queued while the loop runs cannot invalidate the iteration.
    auto loads = loads_;
    for (auto& op : loads) {
        if (op->stage == SceneLoadOperation::Stage::Read) {
            // The "background" part: read and build the entities, not yet live.
            std::string path = PathOf(op->sceneName);
            auto text = path.empty() ? std::nullopt : FileSystem::ReadText(path);
            if (!text) {
                Log::Error("Scene '" + op->sceneName + "' couldn't be read");
                op->failed = true;
                op->Complete();
                continue;
            }
            auto scene = std::make_unique<Scene>(op->sceneName, BuildIndexOf(op->sceneName), false);
            op->scene = scene.get();
            builds_.emplace_back(op.get(), std::make_unique<SceneBuild>(*scene, *text, path));
            // The build's reference stays good, since moving the unique_ptr leaves the Scene in
            // place. From here GetSceneByName finds the scene, but loadedScenes leaves it out
            // until activation.
            scenes_.push_back(std::move(scene));
            op->stage = SceneLoadOperation::Stage::Building;
        }
        if (op->stage == SceneLoadOperation::Stage::Building) {
            auto it =
                std::find_if(builds_.begin(), builds_.end(), [&](auto& b) { return b.first == op.get(); });
            if (it == builds_.end() || !op->scene) {
                // The scene went while it was being built (its removal cleared op->scene).
                if (it != builds_.end()) builds_.erase(it);
                Log::Error("Scene '" + op->sceneName + "' was removed before it finished loading");
                op->failed = true;
                op->Complete();
                continue;
            }
            SceneBuild& build = *it->second;
            if (!build.Step(buildBudget())) {
                // Stays below the 0.9 that means fully built: half the roots give 0.9 * 0.5 * 0.99
                // = 0.4455, and all of them would give 0.891.
                op->SetProgress(0.9f * build.progress() * 0.99f);
                continue;
            }
            // Read before the erase below, which destroys the build. Errors here do not mark the
            // operation as failed.
            if (int errors = build.errors())
                Log::Error("Scene '" + op->sceneName + "' loaded with " + std::to_string(errors) +
                           " error(s)");
            builds_.erase(it);
            op->SetProgress(0.9f);
            op->stage = SceneLoadOperation::Stage::Built;
        } else if (op->stage == SceneLoadOperation::Stage::Built && op->allowSceneActivation) {
            Activate(*op);
            op->stage = SceneLoadOperation::Stage::Activated;
            op->Complete();
        }
    }
    loads_.erase(std::remove_if(loads_.begin(), loads_.end(), [](auto& op) { return op->isDone(); }),
                 loads_.end());
}

// A null or persistent scene completes at once with nothing removed. Asking twice for one scene is
// harmless to the queue: RemoveScene finds nothing the second time and the operation still
// completes.
std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(Scene* scene) {
    auto op = std::make_shared<AsyncOperation>();
    if (!scene || scene == persistent_.get()) {
        op->Complete();
        return op;
    }
    unloads_.emplace_back(scene, op);
    return op;
}

// The scene leaves scenes_ and active_ before its entities are destroyed, so code running during
// that destruction cannot find it there. An unknown pointer is ignored.
void SceneManager::RemoveScene(Scene* s) {
    auto it = std::find_if(scenes_.begin(), scenes_.end(), [s](auto& p) { return p.get() == s; });
    if (it == scenes_.end()) return;
    std::unique_ptr<Scene> owned = std::move(*it);
    scenes_.erase(it);
    if (active_ == s) active_ = nullptr;
    // A scene still being built keeps no half-done build behind.
    std::erase_if(builds_, [s](auto& b) { return b.first->scene == s; });
    // The builds are erased before this because they refer to the scene, and before the loop below
    // because they are matched through op->scene.
    owned->DestroyAll();
    for (auto& op : loads_)
        if (op->scene == s) op->scene = nullptr;
    // Scenes not yet live are passed over. In a single load of C over A (active) and B, removing A
    // makes B active, removing B leaves none, and Activate then sets C.
    if (!active_) {
        for (auto& p : scenes_)
            if (p->isLive()) {
                active_ = p.get();
                break;
            }
    }
}

// The persistent and template scenes are refused as well, because they are not in scenes_.
bool SceneManager::SetActiveScene(Scene* s) {
    bool known = std::any_of(scenes_.begin(), scenes_.end(), [s](auto& p) { return p.get() == s; });
    if (!s || !known || !s->isLoaded() || !s->isLive()) {
        Log::Error(std::string("SetActiveScene: ") + (s ? "scene '" + s->name() + "'" : "no scene") +
                   " is not a loaded scene; the active scene stays " + (active_ ? active_->name() : "none"));
        return false;
    }
    active_ = s;
    return true;
}

Scene* SceneManager::GetSceneByName(std::string_view name) const {
    for (auto& s : scenes_)
        if (s->name() == name) return s.get();
    return nullptr;
}

std::vector<Scene*> SceneManager::loadedScenes() const {
    std::vector<Scene*> out;
    for (auto& s : scenes_)
        if (s->isLoaded() && s->isLive()) out.push_back(s.get());
    out.push_back(persistent_.get());
    return out;
}

// Zero is a real setting (no time limit), so only a negative value selects the default.
double SceneManager::buildBudget() const {
    if (buildBudgetMs_ >= 0) return buildBudgetMs_;
    return Backends::headless ? 0 : 4;
}

// Builds go first, as they point at both the operations and the scenes. Scenes are then removed
// newest first, and the persistent one is emptied after them.
void SceneManager::DestroyAllScenes() {
    builds_.clear();
    loads_.clear();
    unloads_.clear();
    while (!scenes_.empty()) RemoveScene(scenes_.back().get());
    persistent_->DestroyAll();
    prefabs_->DestroyAll();
    active_ = nullptr;
}

}  // namespace engine
