#include "app/GameHooks.h"

#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"

namespace GameHooks {

using namespace engine;

void Install(ScriptHost&) {}

bool Start(const Options& options) {
    auto& scenes = World::Get().scenes();
    std::string first = options.scene;
    if (first.empty() && !scenes.buildList().empty()) first = scenes.buildList()[0];
    if (first.empty()) {
        scenes.CreateScene("Main");
        return true;
    }
    std::string name = first.substr(first.find_last_of('/') + 1);
    name = name.substr(0, name.find_last_of('.'));
    if (!scenes.LoadSceneNow(name)) {
        Log::Error("Cannot open scene " + name);
        return !options.scene.empty() ? false : (scenes.CreateScene("Main"), true);
    }
    return true;
}

void Stop() {}

}  // namespace GameHooks
