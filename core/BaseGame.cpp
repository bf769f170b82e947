#include "core/BaseGame.h"

#include "engine/core/Fields.h"
#include "engine/core/Time.h"

namespace BaseGame {

ZP_COMPONENT(BaseGame, "Core.BaseGame") {}

void BaseGame::BeginGame(bool) {
    begun_ = true;
    deltaTime = engine::Time::deltaTime;
}

void BaseGame::EndGame(bool) {}
void BaseGame::UpdateGame(float) {}
void BaseGame::FixedUpdateGame(float) {}
void BaseGame::LateUpdateGame(float) {}
void BaseGame::Cleanup() {}

PlayReport BaseGame::Report() const {
    PlayReport r;
    r.decided = HasEnd();
    r.won = HasWon();
    return r;
}

void BaseGame::SetWin() {
    if (runState != RunState::RUNNING) return;
    runState = RunState::WIN;
    Cleanup();
}

void BaseGame::SetLose() {
    if (runState != RunState::RUNNING) return;
    runState = RunState::LOSE;
    Cleanup();
}

void BaseGame::Start() {
    // The host may begin a freshly activated game in the same frame, before the engine starts its entity.
    if (!begun_) runState = RunState::IDLE;
}

void BaseGame::Update() {
    deltaTime = engine::Time::deltaTime;
    if (runState == RunState::RUNNING && !LevelTimeHeld()) UpdateGame(deltaTime);
}

void BaseGame::FixedUpdate() {
    if (runState == RunState::RUNNING && !LevelTimeHeld()) FixedUpdateGame(engine::Time::fixedDeltaTime);
}

void BaseGame::LateUpdate() {
    if (runState == RunState::RUNNING && !LevelTimeHeld()) LateUpdateGame(engine::Time::deltaTime);
}

}  // namespace BaseGame
