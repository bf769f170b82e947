#pragma once
// PathDraw: a top-down level where the player draws a route for each zombie on the ground; once every zombie
// has one, all of them run at once. A zombie that passes through a human bites it and the human follows its
// trail; obstacles and gunners kill. With every zombie finished, the level is won when every human was bitten.
#include <cstdint>
#include <vector>

#include "core/Game.h"
#include "core/GameItem.h"
#include "core/PlayReport.h"
#include "engine/core/Entity.h"
#include "engine/core/Math.h"
#include "games/PathDraw/RouteMath.h"

class GeneralHUD;
class UIView;

namespace engine {
struct PointerEventData;
}

namespace PathDrawGame {

class Game;
class Character;
class Human;
class DrawCanvas;

class GameItem : public ::BaseGame::GameItem<Game, GameItem> {};

class Game : public ::BaseGame::Game<Game, GameItem> {
public:
    enum class GameState : int32_t { DRAWING = 0, RUNNING = 1, DIE = 2 };

    // Scene fields.
    engine::Ref<DrawCanvas> canvasRenderer;
    std::vector<engine::Ref<Character>> chars;  // the zombies, in a fixed order
    float hitDistance = 0.5f;
    engine::Ref<engine::Entity> humanParent;
    engine::Ref<engine::Entity> startLane;  // template of the marker under each zombie; may be empty
    engine::Ref<engine::Entity> explosion;  // kept for the scene's wiring

    engine::Ref<Character> selectedChar;
    bool isDrawing = false;
    bool isTouchInside = false;
    engine::Vector3 lastPosition{0, 0, 0};
    int targetCount = 0;
    GameState gameState = GameState::DRAWING;

    void BeginGame(bool isRefresh = false) override;
    void EndGame(bool isRefresh = false) override;
    void UpdateGame(float dt) override;

    // Pointer entry points, bound in the scene to the drawing surface's relay.
    void OnTouchDown(const engine::PointerEventData& data);
    void OnTouchDrag(const engine::PointerEventData& data);
    void OnTouchUp(const engine::PointerEventData& data);
    void OnTouchEnter(const engine::PointerEventData& data);
    void OnTouchExit(const engine::PointerEventData& data);
    void Clear();

    // The first zombie in order within hitDistance of the point, or none.
    Character* GetClosestCharacter(engine::Vector3 touchPos) const;
    bool IsAllCarsHadPath() const;
    void SetState(GameState state);
    // A human bitten by `biter`: it follows that zombie's trail, behind the ones that zombie bit before.
    void HitTarget(Human* infectedPerson, Character* biter);
    void TriggerWin();
    void TriggerLose();
    void UpdateCarRunning(float dt);
    int HumanCount() const;

    // For the solver and tests: decided, won, and partial credit. While drawing: how near the routes drawn
    // so far pass the humans; while running: the humans bitten, plus how near a zombie still going is to the
    // next one. While drawing, the next moment worth acting at is now.
    ::BaseGame::PlayReport Report() const override;

private:
    static bool FirstFinger(const engine::PointerEventData& data);
    bool Accepts() const;
    void RedrawOtherRoutes(const Character* except);
    void OnHUDLoaded(UIView* view);
    void Record(Character* c, engine::Vector3 p);
    // Extends the count of the route's first points that meet no obstacle and no gunner's view (the report's
    // partial credit while drawing), from where it was.
    void CheckRoute(Character& c) const;
    engine::Ref<GeneralHUD> hud_;
    FrameTicks runTicks_;
    // A route takes at most one dragged point per 1/60 s of game time, however often a window reports the
    // finger: the zombie then runs as fast at any refresh rate. The latest point in between waits here.
    double nextRecordAt_ = 0;
    bool hasPending_ = false;
    engine::Vector3 pending_{0, 0, 0};
};

}  // namespace PathDrawGame
