#include "core/BaseGame.h"

#include "engine/core/Entity.h"
#include "engine/core/Fields.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace BaseGame {

ZP_COMPONENT(BaseGame, "Core.BaseGame") {}

void BaseGame::BeginGame(bool) {
    begun_ = true;
    // The level's scene as a whole (bodies, animators, effects, routines) stands still with the game; a game
    // kept in the app's own scene would hold the app, so it holds nothing.
    engine::Scene* scene = entity().scene();
    if (scene && scene != engine::World::Get().scenes().persistentScene()) scene->timeHold = &LevelTimeHeld;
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
    // The result is stored before Cleanup runs, so an override can read it, and a SetLose called
    // from there is ignored.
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
    if (runState == RunState::RUNNING) UpdateGame(deltaTime);
}

void BaseGame::FixedUpdate() {
    if (runState == RunState::RUNNING) FixedUpdateGame(engine::Time::fixedDeltaTime);
}

void BaseGame::LateUpdate() {
    if (runState == RunState::RUNNING) LateUpdateGame(engine::Time::deltaTime);
}

}  // namespace BaseGame
