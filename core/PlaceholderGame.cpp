/*
 * Plays a level whose outcome is set directly by Win() and Lose(), with a shared HUD that counts a
 * single target. BeginGame() asks the UI manager for the HUD, which arrives through OnHUDLoaded(),
 * so hud may be null in between. EndGame() drops it again.
 */
#include "core/PlaceholderGame.h"

#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "ui/UIManager.h"

ZP_COMPONENT(Core::PlaceholderGame, "Core.PlaceholderGame") {
    type.Base<BaseGame::BaseGame>();
    type.Method("Win", &Core::PlaceholderGame::Win);
    type.Method("Lose", &Core::PlaceholderGame::Lose);
}

void Core::PlaceholderGame::BeginGame(bool isRefresh) {
    BaseGame::BeginGame(isRefresh);
    runState = RunState::RUNNING;
    lastBeginWasRefresh = isRefresh;
    BeginHUD(isRefresh);
    engine::Log::Info(isRefresh ? "Placeholder level begins again" : "Placeholder level begins");
}

// Pushed at the first begin; a replay finds it still on top of the foreground layer.
void Core::PlaceholderGame::BeginHUD(bool isRefresh) {
    hud = nullptr;
    UIManager* manager = UIManager::Instance();
    if (!manager) return;
    auto loaded = [self = engine::Ref<PlaceholderGame>(this)](UIView* view) {
        if (PlaceholderGame* game = self.Get()) game->OnHUDLoaded(view);
    };
    if (isRefresh)
        manager->GetTopView(UILayer::FOREGROUND, loaded);
    else
        manager->PushView("UI/HUD/General", UILayer::FOREGROUND, loaded);
}

void Core::PlaceholderGame::OnHUDLoaded(UIView* view) {
    // On a replay this is whatever view is on top; one of another class leaves hud null and the
    // level runs without a counter.
    hud = dynamic_cast<GeneralHUD*>(view);
    if (!hud) return;
    hud->Reset();
    hud->SetTarget(1);
}

void Core::PlaceholderGame::EndGame(bool isRefresh) {
    BaseGame::EndGame(isRefresh);
    hud = nullptr;
    // Mirrors BeginHUD(): a replay pushes nothing, so nothing may be popped.
    if (UIManager* manager = UIManager::Instance(); manager && !isRefresh)
        manager->PopView(UILayer::FOREGROUND);
}

void Core::PlaceholderGame::Win() {
    SetWin();
    if (hud) hud->NextTarget();
}
