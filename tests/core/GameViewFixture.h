#pragma once
// A view stack with its three layers, the texts, and the placeholder level in the build list: what the game
// view's level loop needs to run in a test.
#include <functional>
#include <string>
#include <vector>

#include "core/BaseGame.h"
#include "core/GameApplication.h"
#include "core/GameView.h"
#include "engine/core/Entity.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "localisation/Localization.h"
#include "tests/support/UIFixture.h"
#include "ui/UIManager.h"

class GameViewFixture : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        savedBuildList = engine::World::Get().scenes().buildList();
        // The fallback level is the placeholder here, whose targets the tests tap.
        engine::World::Get().scenes().SetBuildList(
            {"Scenes/Boot.json", ZP_SOURCE_DIR_PATH "/tests/core/data/RidgeGlide_1.json"});
        app = GameApplication::Instance();
        view = nullptr;
        engine::Entity::Create("Localization")->AddComponent<Localization>()->Initialize();
        engine::Entity* root = engine::Entity::Create("UIManager");
        manager = root->AddComponent<UIManager>();
        for (int i = 0; i < UILayerCount; ++i) {
            engine::Entity* layer = engine::Entity::Create("Layer" + std::to_string(i), root);
            layer->AddComponent<engine::Canvas>()->sortingOrder = 100 * (i + 1);
            manager->LayerTransforms.push_back(layer);
        }
    }
    void TearDown() override {
        engine::World::Get().scenes().SetBuildList(savedBuildList);
        UITest::TearDown();
    }

    // Pushes the game view over these levels and runs until the first level plays.
    void Start(std::vector<std::string> levels) {
        app->GenerateLevelList(std::move(levels));
        manager->PushView("UI/Views/GameView", UILayer::FOREGROUND, [this](UIView* v) {
            view = dynamic_cast<GameView*>(v);
            view->Begin();
            view->SetReady();
        });
        ASSERT_GE(FramesUntil([&] { return view && view->state == GameView::State::RUN; }), 0);
    }
    // Frames run until done() holds, or -1 after `limit`.
    int FramesUntil(const std::function<bool()>& done, int limit = 600) {
        for (int n = 0; n <= limit; ++n) {
            if (done()) return n;
            Frames(1);
        }
        return -1;
    }
    // Wins the running level, waits for the preloaded next one and presses "next" until it runs.
    bool SwapToNextLevel() {
        BaseGame::BaseGame* old = app->GetCurrentGame();
        if (!old) return false;
        old->SetWin();
        if (FramesUntil([&] { return view->IsNextLevelReady() && manager->IsReady(); }) < 0) return false;
        view->ShowNextLevel();
        return FramesUntil([&] {
                   return view->state == GameView::State::RUN && app->GetCurrentGame() &&
                          app->GetCurrentGame() != old && !view->IsLoadingLevel() && manager->IsReady();
               }) >= 0;
    }

    static size_t EntityCount() {
        size_t n = 0;
        for (engine::Scene* s : engine::World::Get().scenes().loadedScenes()) n += s->entityCount();
        return n;
    }

    std::vector<std::string> savedBuildList;
    GameApplication* app = nullptr;
    UIManager* manager = nullptr;
    GameView* view = nullptr;
};
