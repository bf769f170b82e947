/*
 * Binds script commands to live game objects and opens the first scene. RunGame calls Install
 * before the ScriptPlayer takes its copy of the host, then Start once the build list is loaded,
 * and Stop after the frame loop. The callbacks look up their targets when they run, not when they
 * are installed, so Install needs no scene.
 */
#include "app/GameHooks.h"

#include <string>

#include "core/Boot.h"
#include "core/GameApplication.h"
#include "core/GameView.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Query.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/device/AttributionSdk.h"
#include "engine/device/PushSdk.h"
#include "engine/device/Sdks.h"
#include "engine/ui/Button.h"

namespace GameHooks {

using namespace engine;

void Install(ScriptHost& host) {
    host.debug = [] { GameApplication::Instance()->EnableDebugMode(); };
    host.click = [](const std::string& name) {
        // A missing entity and an entity without a Button end in the same logged error, and the
        // script goes on.
        Entity* e = FindEntity(name);
        Button* button = e ? e->GetComponent<Button>() : nullptr;
        if (!button) {
            Log::Error("click: no active button named " + name);
            return;
        }
        button->Press();
    };
    host.win = [] {
        GameApplication* app = GameApplication::Instance();
        if (!app || !app->GetCurrentGame()) {
            Log::Error("win: no level is being played");
            return;
        }
        app->WinCurrentGame();
    };
    host.gamesBegun = [] { return GameView::GamesBegun(); };
    host.push = [](const std::string& title, const std::string& body) {
        Sdks::Get<PushSdk>().Deliver(PushMessage{"script", PushNotification{title, body}});
    };
}

bool Start(const Options& options) {
    // The desktop stand-ins of the phone's push and attribution SDKs.
    InstallPushSdkStandIn();
    InstallAttributionSdkStandIn();
    // --levels replaces every configuration's level list; the start-up scene's Boot applies it.
    if (!options.levels.empty()) Boot::levelsOverride = options.levels;
    // Tests whether a value is present, not the number, so --splash 0 is applied too.
    if (options.splashSeconds) Boot::splashSeconds = *options.splashSeconds;
    auto& scenes = World::Get().scenes();
    std::string first = !options.scene.empty()        ? options.scene
                        : !scenes.buildList().empty() ? SceneNameFromPath(scenes.buildList()[0])
                                                      : std::string();
    // An empty name skips the load. Only a failed --scene is fatal (RunGame then returns 1); a
    // failed default falls back to an empty scene and the run goes on.
    if (first.empty() || !scenes.LoadSceneNow(first)) {
        if (!options.scene.empty()) {
            Log::Error("Cannot open scene " + options.scene);
            return false;
        }
        Log::Error("Cannot open the start-up scene " +
                   (first.empty() ? std::string("(none listed)") : first) + "; starting with an empty scene");
        scenes.CreateScene("Main");
    }
    return true;
}

void Stop() {}

}  // namespace GameHooks
