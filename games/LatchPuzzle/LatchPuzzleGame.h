#pragma once
// LatchPuzzle: a side view of pins that hold a zombie, humans, gunners and loose objects. Pulling a pin (a tap
// or a drag along it) flies it out and runs its wired actions; the zombie falls under 2D physics, lands, runs
// at the human and bites (a win); a gunner set free shoots it (a loss). The outcome is reported a second after
// it happens, and a later outcome within that second replaces it.
//
// A level cannot stall: a zombie that leaves the level's bounds, or a level in which the zombie has been set
// loose (or every pin is out) and nothing has moved for STILL_TIMER seconds, is lost.
#include <cstdint>
#include <vector>

#include "core/Game.h"
#include "core/GameItem.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class Entity;
class Rigidbody2D;
}  // namespace engine

namespace LatchPuzzleGame {

// The characters' state (gunners, humans, zombies).
enum class STATE : int32_t {
    WALKING = 0,
    IDLE = 1,
    FLOATING = 2,
    HIT_GROUND = 3,
    ACTION = 4,
    WIN = 5,
    DEAD = 6
};

class Game;
class Pin;
class Zombie;

class GameItem : public ::BaseGame::GameItem<Game, GameItem> {};

class Game : public ::BaseGame::Game<Game, GameItem> {
public:
    enum class STATE : int32_t { PLAYING = 0, ACTION = 1, WIN = 2, LOSE = 3 };

    static constexpr float WAITING_TIMER = 1.0f;
    static constexpr float STILL_TIMER = 3.0f;
    // Nothing has moved while everything stays within this distance (world units) of where it was.
    static constexpr float STILL_DISTANCE = 0.05f;

    // The level's playing field; a zombie outside it is lost.
    engine::Vector2 boundsMin{-6, -12};
    engine::Vector2 boundsMax{6, 14};

    STATE state = STATE::PLAYING;
    float ticker = 0;  // seconds since the outcome
    bool isWon = false;
    float stillTicker = 0;  // seconds without movement while stalled

    void BeginGame(bool isRefresh = false) override;
    void UpdateGame(float dt) override;

    void SetState(STATE s);
    bool IsPlaying() const { return state == STATE::PLAYING; }
    // Progress: a win is 10; until then 5 less the zombie's least distance to its human so far (0 with none).
    // The next moment is now while a pin can still be pulled, else none.
    ::BaseGame::PlayReport Report() const override;
    // Pins that can still be pulled.
    int PinsLeft() const;

private:
    void CheckLevelData() const;
    void WatchForStall(float dt);
    bool AnythingMoved();
    bool EveryPinOut() const;

    std::vector<engine::Ref<engine::Entity>> watched_;
    std::vector<engine::Vector3> lastPositions_;  // where each stood when movement was last seen
    float closest_ = -1;
};

// Scene data kept for the level's tools; the game does not read it.
class LevelInfo : public engine::Component {
public:
    engine::Ref<engine::Entity> Tile;
};

// Turns a character's display to face along x towards `towards` (a side view: left or right, a little towards
// the camera so the face shows).
void FaceAlongX(engine::Entity* display, engine::Vector3 from, engine::Vector3 towards);

}  // namespace LatchPuzzleGame
