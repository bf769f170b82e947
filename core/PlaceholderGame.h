#pragma once
// A stand-in level for names the app holds no scene for: the player wins or loses by tapping one of two
// targets, so the level loop can be played end to end before the mini-games exist.
#include "core/BaseGame.h"

namespace Core {

class PlaceholderGame : public ::BaseGame::BaseGame {
public:
    // Whether the last begin was a replay of the same level.
    bool lastBeginWasRefresh = false;

    void BeginGame(bool isRefresh = false) override;
    // Button bindings of the level's WinTarget and LoseTarget.
    void Win() { SetWin(); }
    void Lose() { SetLose(); }
};

}  // namespace Core
