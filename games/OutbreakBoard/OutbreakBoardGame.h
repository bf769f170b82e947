#pragma once
// OutbreakBoard: the player steers a zombie with a virtual joystick across a board of floor tiles and portals.
// A bitten human turns and hunts the rest of its flock; every human bitten wins, a soldier's shot loses (at the
// end of the zombie's death animation).
#include <optional>
#include <vector>

#include "core/Game.h"
#include "core/GameItem.h"
#include "core/PlayReport.h"
#include "engine/core/Entity.h"
#include "engine/core/Math.h"
#include "games/OutbreakBoard/Board.h"

class DragController;
class GeneralHUD;
class UIView;

namespace engine {
struct PointerEventData;
}

namespace OutbreakBoardGame {

class Game;
class Zombie;
class FlockOfCharacters;

class GameItem : public ::BaseGame::GameItem<Game, GameItem> {};

// Holds the level's board and answers every character's step through it.
class GameBoard : public GameItem {
public:
    BoardInfo boardInfo;
    // How close to a portal's centre a step must come to take it (the level solver searches on boards that ask
    // for closer, so that its plans take every portal with room to spare).
    float portalReach = Board::PORTAL_REACH;

    void Awake() override;
    engine::Vector3 GetNextPosition(engine::Vector3 position, engine::Vector3 direction,
                                    bool* missLogged = nullptr) const;
    std::optional<engine::Vector3> GetNextPortalPoint(int portalID, int lastBoardID) const {
        return board().GetNextPortalPoint(portalID, lastBoardID);
    }
    Board board() const { return Board(boardInfo, portalReach); }
    // A board whose record does not fit answers every step with the position it was given.
    bool IsValid() const { return valid_; }

private:
    bool valid_ = false;
};

// Keeps its entity (the camera) at the offset it had from the target when the target was set.
class CameraFollower : public GameItem {
public:
    engine::Vector3 offset{0, 0, 0};
    engine::Ref<engine::Entity> target;

    void SetTarget(engine::Entity* t);
    void UpdatePosition();
};

class Game : public ::BaseGame::Game<Game, GameItem> {
public:
    // Movement is counted in steps of this much game time, whatever the frame rate.
    static constexpr float STEP_TIME = 1.0f / 60.0f;
    static constexpr float MAX_DRAG = 2.0f;  // the joystick's longest offset

    engine::Ref<Zombie> zombie;
    std::vector<engine::Ref<FlockOfCharacters>> flocks;
    engine::Ref<GameBoard> gameBoard;
    engine::Ref<DragController> controller;
    bool isTouchDown = false;
    engine::Vector3 startTouchPoint{0, 0, 0};
    engine::Ref<GeneralHUD> hud;
    int target = 0;
    int maxTarget = 0;

    void BeginGame(bool isRefresh = false) override;
    void EndGame(bool isRefresh = false) override;
    void UpdateGame(float dt) override;

    void OnHUDLoaded(UIView* view);
    int GetMaxTarget() const;
    void TriggerNextTarget();

    // Bound in the scene to the touch zone's pointer relay.
    void OnPointerDown(const engine::PointerEventData& data);
    void OnPointerDrag(const engine::PointerEventData& data);
    void OnPointerUp(const engine::PointerEventData& data);
    void OnPointerEnter(const engine::PointerEventData& data);
    void OnPointerExit(const engine::PointerEventData& data);

    // What the solver and tests read: the result once decided (a shot zombie has lost), and as progress the
    // humans bitten plus how near the zombie is, over the board, to the nearest human still free.
    ::BaseGame::PlayReport Report() const override;

private:
    bool ZombieDead() const;
    double stepClock_ = 0;  // game time not yet spent on steps
    mutable std::vector<int> distanceScratch_;
};

}  // namespace OutbreakBoardGame
