#pragma once
// A stand-in level for names the app holds no scene for: the player wins or loses by tapping one of two
// targets, so the level loop can be played end to end before the mini-games exist.
#include "core/BaseGame.h"
#include "engine/core/Object.h"
#include "ui/GeneralHUD.h"

namespace Core {

class PlaceholderGame : public ::BaseGame::BaseGame {
public:
    // Whether the last begin was a replay of the same level.
    bool lastBeginWasRefresh = false;

    // The shared HUD, once it answers; its counter shows the one target of the level.
    engine::Ref<GeneralHUD> hud;

    void BeginGame(bool isRefresh = false) override;
    void EndGame(bool isRefresh = false) override;
    void OnHUDLoaded(UIView* view);
    // Button bindings of the level's WinTarget and LoseTarget.
    void Win();
    void Lose() { SetLose(); }

private:
    void BeginHUD(bool isRefresh);
};

}  // namespace Core
