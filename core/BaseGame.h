#pragma once
// The root of every mini-game: the run state, and the engine's per-frame, fixed-step and after-update
// callbacks forwarded to the game's own operations only while it runs.
//
// Inside classes derived from BaseGame the name BaseGame means this class; name the namespace as ::BaseGame.
#include <cstdint>
#include <functional>
#include <string>

#include "core/PlayReport.h"
#include "engine/core/Component.h"

namespace BaseGame {

class BaseGame : public engine::Component {
public:
    enum class RunState : int32_t { IDLE = -2, RUNNING = -1, WIN = 0, LOSE = 1 };

    float deltaTime = 0;
    RunState runState = RunState::IDLE;
    std::function<void(const std::string&)> dialogTriggerAction;

    virtual void BeginGame(bool isRefresh = false);
    virtual void EndGame(bool isRefresh = false);
    virtual void UpdateGame(float dt);
    virtual void FixedUpdateGame(float dt);
    virtual void LateUpdateGame(float dt);
    virtual void Cleanup();

    float GetDeltaTime() const { return deltaTime; }
    // True while a full-screen advert covers the level: the level's scene stands still, the game, its items,
    // bodies, animators, effects and routines with it (the app itself runs on: banner, tracking, sessions).
    // Set by the ad mediation; unset, the level always runs.
    static inline std::function<bool()> levelTimeHeld;
    static bool LevelTimeHeld() { return levelTimeHeld && levelTimeHeld(); }
    void SetDialogAction(std::function<void(const std::string&)> action) {
        dialogTriggerAction = std::move(action);
    }
    // The two terminal states are 0 and 1, the live ones negative: one unsigned comparison.
    bool HasEnd() const { return static_cast<uint32_t>(runState) < 2; }
    bool HasWon() const { return runState == RunState::WIN; }
    bool HasLost() const { return runState == RunState::LOSE; }
    // Players' input reaches a game only while it runs: not before it begins, not once it is won or lost.
    bool TakesInput() const { return runState == RunState::RUNNING; }
    // How the level is going, for the level solver and tests; a game adds its progress and moments.
    virtual PlayReport Report() const;
    // Only a running game ends; the first result stays.
    void SetWin();
    void SetLose();

    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;

protected:
    BaseGame() = default;  // abstract: a level holds a concrete game

    // Set by every BeginGame: a game begun before its entity's first frame keeps running when Start comes.
    bool begun_ = false;
};

}  // namespace BaseGame
