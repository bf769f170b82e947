/*
 * Runs a level from begin to result. BeginGame hands the board and the flocks to the zombie and
 * asks for the HUD, which arrives later through a callback. Pointer events become a joystick
 * offset that steers the zombie, and UpdateGame cuts frame time into fixed steps for the
 * characters. Bitten humans are counted against the flocks' total to decide the win, and Report
 * turns the same count into a progress figure. The board's step lookup and the camera that follows
 * a target are here too.
 */
#include "games/OutbreakBoard/OutbreakBoardGame.h"

#include <algorithm>
#include <string>

#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/PointerEventData.h"
#include "gameplay/DragController.h"
#include "games/OutbreakBoard/Characters.h"
#include "sdk/UtilsGeometry.h"
#include "ui/GeneralHUD.h"
#include "ui/UIManager.h"

ZP_COMPONENT(OutbreakBoardGame::Game, "OutbreakBoardGame.Game") {
    using G = OutbreakBoardGame::Game;
    type.Base<BaseGame::BaseGame>();
    type.Field("zombie", &G::zombie);
    type.Field("flocks", &G::flocks);
    type.Field("gameBoard", &G::gameBoard);
    type.Field("controller", &G::controller);
    type.Method("OnPointerDown", &G::OnPointerDown);
    type.Method("OnPointerDrag", &G::OnPointerDrag);
    type.Method("OnPointerUp", &G::OnPointerUp);
    type.Method("OnPointerEnter", &G::OnPointerEnter);
    type.Method("OnPointerExit", &G::OnPointerExit);
}

ZP_COMPONENT(OutbreakBoardGame::CameraFollower, "OutbreakBoardGame.CameraFollower") {
    type.Base<OutbreakBoardGame::GameItem>();
    type.Field("offset", &OutbreakBoardGame::CameraFollower::offset);
    type.Field("target", &OutbreakBoardGame::CameraFollower::target);
}

namespace OutbreakBoardGame {

using namespace engine;

// ---- GameBoard ----

void GameBoard::Awake() {
    // The record is checked once, here. Changing boardInfo later does not update valid_, which
    // GetNextPosition goes by.
    const std::string problem = board().Problem();
    valid_ = problem.empty();
    if (!valid_) Log::Error(entity().name() + "/OutbreakBoardGame.GameBoard.boardInfo: " + problem);
}

// missLogged is the caller's own flag: the first miss is logged and sets it, and later ones stay
// quiet. With null, every miss is logged. The position returned is the same either way.
Vector3 GameBoard::GetNextPosition(Vector3 position, Vector3 direction, bool* missLogged) const {
    if (!valid_) return position;
    std::optional<MissedCrossing> missed;
    const Vector3 next = board().GetNextPosition(position, direction, &missed);
    if (missed && !(missLogged && *missLogged)) {
        // A step found outside its tile's edges (pushed back onto the board).
        Log::Error("A: " + Nubrisk::Utils::ToText(missed->A));
        Log::Error("B: " + Nubrisk::Utils::ToText(missed->B));
        Log::Error("C: " + Nubrisk::Utils::ToText(missed->C));
        Log::Error("D: " + Nubrisk::Utils::ToText(missed->D));
        if (missLogged) *missLogged = true;
    }
    return next;
}

// ---- CameraFollower ----

void CameraFollower::SetTarget(Entity* t) {
    target = t;
    // With the camera at {0, 10, -5} and the target at {2, 0, 1} the offset is {-2, 10, -6}. When
    // the target moves to {3, 0, 1}, UpdatePosition puts the camera at {1, 10, -5}. A null target
    // keeps the old offset and leaves the camera where it is.
    if (t) offset = transform().position() - t->transform().position();
}

void CameraFollower::UpdatePosition() {
    if (Entity* t = target.Get()) transform().SetPosition(t->transform().position() + offset);
}

// ---- Game ----

void Game::BeginGame(bool isRefresh) {
    ::BaseGame::Game<Game, GameItem>::BeginGame(isRefresh);
    // Time left over from an earlier run must not become extra steps in this one.
    stepClock_ = 0;
    target = 0;
    isTouchDown = false;
    if (!gameBoard) Log::Error(entity().name() + "/OutbreakBoardGame.Game.gameBoard: the level has no board");
    if (Zombie* z = zombie.Get()) {
        // The zombie does not walk without a board, and it looks for bites only in the flocks
        // given here.
        z->SetGameBoard(gameBoard.Get());
        z->SetFlocks(flocks);
    } else {
        Log::Error(entity().name() + "/OutbreakBoardGame.Game.zombie: the level has no zombie");
    }
    maxTarget = GetMaxTarget();
    if (DragController* c = controller.Get()) c->entity().SetActive(false);

    // Null until the callback delivers the view, so code that runs before then has to check it.
    hud = nullptr;
    if (UIManager* manager = UIManager::Instance()) {
        auto loaded = [me = Ref<Game>(this)](UIView* view) {
            if (Game* g = me.Get()) g->OnHUDLoaded(view);
        };
        // A refresh takes the view already on the layer, because EndGame leaves it there on a
        // refresh. Otherwise a new one is pushed, and EndGame pops it. The two conditions must
        // stay matched.
        if (isRefresh)
            manager->GetTopView(UILayer::FOREGROUND, loaded);
        else
            manager->PushView("UI/HUD/General", UILayer::FOREGROUND, loaded);
    }
    Log::Info("OutbreakBoard begins with " + std::to_string(maxTarget) + " humans in " +
              std::to_string(flocks.size()) + " flocks");
}

void Game::EndGame(bool isRefresh) {
    ::BaseGame::Game<Game, GameItem>::EndGame(isRefresh);
    hud = nullptr;
    if (UIManager* manager = UIManager::Instance(); manager && !isRefresh)
        manager->PopView(UILayer::FOREGROUND);
}

void Game::UpdateGame(float dt) {
    // Whole steps of game time: a window at any refresh rate moves the characters as the headless run does,
    // a slow frame included (its steps are all taken, so the board keeps time with the player's input).
    stepClock_ += static_cast<double>(dt);
    // The small tolerance absorbs rounding. A frame of 0.05 s should give three steps, but after
    // two the clock holds about 0.0166666657 against a STEP_TIME of 0.0166666675, and a strict
    // test would put the third off to the next frame. The clock may end slightly below zero, which
    // the next frame makes up. HasEnd is asked before each step, so none runs after the result.
    while (stepClock_ >= STEP_TIME * (1 - 1e-4) && !HasEnd()) {
        stepClock_ -= STEP_TIME;
        ::BaseGame::Game<Game, GameItem>::UpdateGame(STEP_TIME);
    }
}

void Game::OnHUDLoaded(UIView* view) {
    auto* general = dynamic_cast<GeneralHUD*>(view);
    // A null view or one of another kind leaves hud null, and the level plays on without it.
    if (!general) return;
    hud = general;
    general->Reset();
    general->SetTarget(GetMaxTarget());
}

int Game::GetMaxTarget() const {
    int n = 0;
    // Adds up what the flocks are set to hold, not who is in their lists. Flocks of 3 and 5 give
    // 8, and an empty reference adds nothing.
    for (auto& f : flocks)
        if (FlockOfCharacters* flock = f.Get()) n += flock->maxHuman;
    return n;
}

void Game::TriggerNextTarget() {
    target += 1;
    // The win is set before the HUD hears of the last human, and the HUD is told of that one too.
    if (target >= maxTarget) SetWin();
    if (GeneralHUD* h = hud.Get()) h->NextTarget();
}

bool Game::ZombieDead() const {
    Zombie* z = zombie.Get();
    // A level without a zombie counts as dead: most input is ignored and Report calls it decided.
    return !z || z->IsDead();
}

void Game::OnPointerDown(const PointerEventData& data) {
    // One finger steers; a second is ignored.
    if (data.pointerId > 0) return;
    isTouchDown = true;
    startTouchPoint = data.pointerPressRaycast.worldPosition;
    if (DragController* c = controller.Get()) {
        // The joystick is centred wherever the finger lands, so each press starts from a zero
        // offset.
        c->SetPosition(startTouchPoint);
        c->entity().SetActive(true);
        c->SetOffset({0, 0, 0});
    }
}

void Game::OnPointerDrag(const PointerEventData& data) {
    if (data.pointerId > 0 || ZombieDead() || !isTouchDown || HasEnd()) return;
    if (!data.pointerCurrentRaycast.isValid()) return;  // off the touch zone
    DragController* c = controller.Get();
    Entity* first = c ? c->firstPoint.Get() : nullptr;
    if (!first) return;
    // Measured in the local space of the joystick's first point, so its rotation and scale are
    // already taken out.
    Vector3 offset = first->transform().InverseTransformPoint(data.pointerCurrentRaycast.worldPosition);
    offset.z = 0;  // the joystick's plane
    // Shortened without changing direction: an offset of (3, 4) has length 5 and becomes (1.2,
    // 1.6), which has length 2.
    if (const float length = glm::length(offset); length > MAX_DRAG) offset *= MAX_DRAG / length;
    c->SetOffset(offset);
    if (Zombie* z = zombie.Get()) z->Move({offset.x, offset.y});
}

void Game::OnPointerUp(const PointerEventData& data) {
    if (data.pointerId > 0 || ZombieDead()) return;
    if (DragController* c = controller.Get()) c->entity().SetActive(false);
    isTouchDown = false;
    if (Zombie* z = zombie.Get()) z->StopMoving();
}

void Game::OnPointerEnter(const PointerEventData& data) {
    if (data.pointerId > 0 || ZombieDead()) return;
    isTouchDown = true;
}

void Game::OnPointerExit(const PointerEventData& data) {
    if (data.pointerId > 0 || ZombieDead()) return;
    // Only the steering pauses. StopMoving is not called, so the zombie keeps its last direction
    // until the pointer is lifted or comes back.
    isTouchDown = false;
}

::BaseGame::PlayReport Game::Report() const {
    ::BaseGame::PlayReport r;
    r.won = HasWon();
    // A dead zombie decides the run at once, though the loss itself is set only when its death
    // animation ends.
    r.decided = HasEnd() || ZombieDead();
    // Any moment while it runs is worth acting at: the joystick steers continuously.
    if (!r.decided && runState == RunState::RUNNING) r.nextMoment = Time::time;
    r.progress = static_cast<float>(target);
    Zombie* z = zombie.Get();
    GameBoard* board = gameBoard.Get();
    if (!z || !board || !board->IsValid() || r.decided) return r;
    int nearest = -1;
    // board() builds a new Board on each call, so one is made for the whole search.
    const Board rules = board->board();
    for (auto& f : flocks)
        if (FlockOfCharacters* flock = f.Get())
            for (auto& h : flock->humanList)
                if (HumanAI* human = h.Get()) {
                    const int d = rules.TileDistance(z->transform().localPosition,
                                                     human->transform().localPosition, distanceScratch_);
                    // Negative distances are skipped, so they cannot pass for the nearest.
                    if (d >= 0 && (nearest < 0 || d < nearest)) nearest = d;
                }
    // Nearness adds at most a half, so it never outweighs one more bitten human: distance 0 adds
    // 0.5 and distance 3 adds 0.2.
    if (nearest >= 0) r.progress += 1.0f / (2.0f + static_cast<float>(nearest));
    return r;
}

}  // namespace OutbreakBoardGame
