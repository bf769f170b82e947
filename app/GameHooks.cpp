#include "app/GameHooks.h"

#include <memory>
#include <string>

#include "core/GameApplication.h"
#include "core/GameView.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Prefabs.h"
#include "engine/core/Query.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "localisation/Localization.h"
#include "monetisation/AdMediation.h"
#include "monetisation/CrossPromo.h"
#include "sdk/GameInfo.h"
#include "ui/UIManager.h"

namespace GameHooks {

using namespace engine;

void Install(ScriptHost& host) {
    host.debug = [] { GameApplication::Instance()->EnableDebugMode(); };
    host.click = [](const std::string& name) {
        Entity* e = FindEntity(name);
        Button* button = e ? e->GetComponent<Button>() : nullptr;
        if (!button && name == "NextButton") {
            // Until the result view has its own next button, "next" goes straight to the game view.
            if (UIManager* manager = UIManager::Instance()) {
                if (GameView* view = manager->GetActiveView<GameView>(UILayer::FOREGROUND)) {
                    view->ShowNextLevel();
                    return;
                }
            }
        }
        if (!button) {
            Log::Error("click: no active button named " + name);
            return;
        }
        button->Press();
    };
}

namespace {

Entity* Place(std::string_view prefab) {
    Entity* templ = Prefabs::Load(prefab);
    if (!templ) {
        Log::Error("Development start: no prefab " + std::string(prefab));
        return nullptr;
    }
    return Entity::Instantiate(*templ);
}

void PushGameView() {
    UIManager* manager = UIManager::Instance();
    if (!manager) return;
    manager->PushView("UI/Views/GameView", UILayer::FOREGROUND, [](UIView* view) {
        if (auto* game = dynamic_cast<GameView*>(view)) {
            game->Begin();
            game->SetReady();
        }
    });
}

// The views read their texts when they appear: wait for the language (a few frames at most) before the first.
Routine PushGameViewOnceTextsLoad(std::shared_ptr<bool> loaded) {
    for (int frame = 0; frame < 120 && !*loaded; ++frame) co_await NextFrame();
    if (!*loaded) Log::Warning("Development start: the texts did not load; going on without them");
    PushGameView();
}

// --levels: the level loop over the given list, without the start-up sequence.
void StartLevels() {
    Place("Prefabs/UI/UIManager");
    Place("Audio/Prefabs/SoundSystem");
    // What the start-up does last: adverts with the banner (no build key here).
    AdMediation::SetUp("");
    // Cross promotion: the shipped default, and the campaigns when a backend is named (--backend).
    CrossPromo::SetUp(Nubrisk::GameInfo::BackendOverride().empty() ? std::nullopt
                                                                   : Nubrisk::GameInfo::Load());
    GameApplication::Instance()->SetupAdNetworks();
    auto loaded = std::make_shared<bool>(false);
    // What Initialize() does, with a callback for when the texts are in.
    Localization* localization = Entity::Create("Localization")->AddComponent<Localization>();
    localization->LoadLanguage(localization->GetSystemLanguage(), true, [loaded] { *loaded = true; });
    Routines::Get().Start(PushGameViewOnceTextsLoad(loaded));
}

}  // namespace

bool Start(const Options& options) {
    auto& scenes = World::Get().scenes();
    bool levels = !options.levels.empty();
    std::string first = levels && options.scene.empty() ? std::string()
                        : options.scene.empty() && !scenes.buildList().empty()
                            ? SceneNameFromPath(scenes.buildList()[0])
                            : options.scene;
    if (first.empty() || !scenes.LoadSceneNow(first)) {
        if (!options.scene.empty()) {
            Log::Error("Cannot open scene " + options.scene);
            return false;
        }
        if (!first.empty() && !levels)
            Log::Error("Cannot open the start-up scene " + first + "; starting with an empty scene");
        scenes.CreateScene("Main");
    }
    // The level progression lives for the whole run; its save file is read before anything asks for a level.
    GameApplication* app = GameApplication::Instance();
    app->LoadData();
    if (levels) {
        app->GenerateLevelList(options.levels);
        StartLevels();
    }
    return true;
}

void Stop() {}

}  // namespace GameHooks
