#include "app/GameHooks.h"

#include <string>

#include "core/GameApplication.h"
#include "engine/core/Log.h"
#include "engine/core/Query.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"

namespace GameHooks {

using namespace engine;

void Install(ScriptHost& host) {
    host.debug = [] { GameApplication::Instance()->EnableDebugMode(); };
    host.click = [](const std::string& name) {
        Entity* e = FindEntity(name);
        Button* button = e ? e->GetComponent<Button>() : nullptr;
        if (!button) {
            Log::Error("click: no active button named " + name);
            return;
        }
        button->Press();
    };
}

bool Start(const Options& options) {
    auto& scenes = World::Get().scenes();
    std::string first = options.scene.empty() && !scenes.buildList().empty()
                            ? SceneNameFromPath(scenes.buildList()[0])
                            : options.scene;
    if (first.empty() || !scenes.LoadSceneNow(first)) {
        if (!options.scene.empty()) {
            Log::Error("Cannot open scene " + options.scene);
            return false;
        }
        if (!first.empty())
            Log::Error("Cannot open the start-up scene " + first + "; starting with an empty scene");
        scenes.CreateScene("Main");
    }
    // The level progression lives for the whole run; its save file is read before anything asks for a level.
    GameApplication* app = GameApplication::Instance();
    app->LoadData();
    if (!options.levels.empty()) app->GenerateLevelList(options.levels);
    return true;
}

void Stop() {}

}  // namespace GameHooks
