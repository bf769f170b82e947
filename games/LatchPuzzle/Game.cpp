/*
 * Decides how a level ends and measures how close it came. An outcome arrives through SetState;
 * UpdateGame then waits WAITING_TIMER before handing it to the base class as a win or a loss.
 * Until then each frame checks the zombies against the bounds and asks whether anything in
 * watched_ still moves, and either check can set LOSE. BeginGame must run first, since it resets
 * the timers and fills watched_ and lastPositions_, which share one index.
 */
#include <algorithm>
#include <cmath>

#include "engine/core/Entity.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Query.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody2D.h"
#include "games/LatchPuzzle/Gunner.h"
#include "games/LatchPuzzle/Human.h"
#include "games/LatchPuzzle/LatchPuzzleGame.h"
#include "games/LatchPuzzle/Pin.h"
#include "games/LatchPuzzle/Zombie.h"

ZP_COMPONENT(LatchPuzzleGame::Game, "LatchPuzzleGame.Game") {
    using G = LatchPuzzleGame::Game;
    type.Base<BaseGame::BaseGame>();
    type.Field("boundsMin", &G::boundsMin);
    type.Field("boundsMax", &G::boundsMax);
}

ZP_COMPONENT(LatchPuzzleGame::LevelInfo, "LatchPuzzleGame.LevelInfo") {
    type.Field("Tile", &LatchPuzzleGame::LevelInfo::Tile);
}

namespace LatchPuzzleGame {

using namespace engine;

// Only the sign of the x difference counts: from x 2 to x 5 gives 110 degrees, from 5 to 2 gives
// -110. Below a difference of 1e-6 the old facing stays, so a purely vertical move does not turn
// the display.
void FaceAlongX(Entity* display, Vector3 from, Vector3 towards) {
    if (!display) return;
    const float dx = towards.x - from.x;
    if (std::abs(dx) < 1e-6f) return;
    // Models look along +z, away from the camera: a quarter turn and a little more shows the face.
    display->transform().SetRotation(math::Euler({0, dx > 0 ? 110.0f : -110.0f, 0}));
}

void Game::BeginGame(bool isRefresh) {
    ::BaseGame::Game<Game, GameItem>::BeginGame(isRefresh);
    state = STATE::PLAYING;
    ticker = 0;
    isWon = false;
    stillTicker = 0;
    closest_ = -1;
    CheckLevelData();
    // What can still change the outcome once the zombie is loose: the zombies and everything physics moves.
    watched_.clear();
    for (GameItem* item : gameItems)
        if (auto* z = dynamic_cast<Zombie*>(item)) watched_.emplace_back(&z->entity());
    // Pins are watched whatever their body type, because their own UpdateGame moves them by the
    // transform.
    for (Rigidbody2D* body : FindObjectsOfType<Rigidbody2D>())
        if (body->bodyType == RigidbodyType2D::Dynamic || body->GetComponent<Pin>())
            watched_.emplace_back(&body->entity());
    lastPositions_.assign(watched_.size(), Vector3{0, 0, 0});
    for (size_t i = 0; i < watched_.size(); ++i)
        if (Entity* e = watched_[i].Get()) lastPositions_[i] = e->transform().position();
    Log::Info("LatchPuzzle begins with " + std::to_string(gameItems.size()) + " items");
}

void Game::CheckLevelData() const {
    int zombies = 0;
    for (GameItem* item : gameItems) {
        if (auto* z = dynamic_cast<Zombie*>(item)) {
            ++zombies;
            if (!z->human) Log::Error("LatchPuzzle: zombie " + z->entity().name() + " has no human");
        } else if (auto* g = dynamic_cast<Gunner*>(item)) {
            if (!g->zombie) Log::Error("LatchPuzzle: gunner " + g->entity().name() + " has no zombie");
        }
    }
    if (zombies == 0) Log::Error("LatchPuzzle: the level has no zombie");
}

void Game::SetState(STATE s) {
    if (s == state) return;
    state = s;
    if (s == STATE::WIN || s == STATE::LOSE) {
        ticker = 0;
        isWon = s == STATE::WIN;
    }
}

void Game::UpdateGame(float dt) {
    ::BaseGame::Game<Game, GameItem>::UpdateGame(dt);
    if (HasEnd()) return;
    for (GameItem* item : gameItems)
        if (auto* z = dynamic_cast<Zombie*>(item)) {
            const float d = z->DistanceToHuman();
            if (d >= 0 && (closest_ < 0 || d < closest_)) closest_ = d;
        }
    if (state == STATE::WIN || state == STATE::LOSE) {
        // The ticker crosses the limit once, so the result is reported once: with frames of 0.4
        // seconds it reads 0.4, 0.8, then 1.2 and reports.
        if (ticker < WAITING_TIMER) {
            ticker += dt;
            if (ticker >= WAITING_TIMER) {
                if (isWon)
                    SetWin();
                else
                    SetLose();
            }
        }
        return;
    }
    WatchForStall(dt);
}

void Game::WatchForStall(float dt) {
    for (GameItem* item : gameItems) {
        auto* z = dynamic_cast<Zombie*>(item);
        if (!z) continue;
        const Vector3 p = z->transform().position();
        if (p.x < boundsMin.x || p.x > boundsMax.x || p.y < boundsMin.y || p.y > boundsMax.y) {
            Log::Info("LatchPuzzle: the zombie has left the level");
            SetState(STATE::LOSE);
            return;
        }
    }
    // Asked before the early return, so the reference positions stay current while a stall is not
    // being timed.
    const bool moved = AnythingMoved();
    // Before ACTION, with pins left, the player may take any time. A level without pins counts as
    // having every pin out.
    if (state != STATE::ACTION && !EveryPinOut()) {
        stillTicker = 0;
        return;
    }
    stillTicker = moved ? 0 : stillTicker + dt;
    if (stillTicker >= STILL_TIMER) {
        Log::Info("LatchPuzzle: nothing moves any more");
        SetState(STATE::LOSE);
    }
}

bool Game::AnythingMoved() {
    // Measured from where things stood when movement was last seen, so jitter against a wall is no movement
    // and the answer does not depend on the frame rate.
    // A zombie's patrol is no progress: it counts only while it falls or chases.
    bool moved = false;
    for (size_t i = 0; i < watched_.size(); ++i) {
        const Entity* e = watched_[i].Get();
        if (!e) continue;
        const Vector3 p = e->transform().position();
        if (const Zombie* z = e->GetComponent<Zombie>();
            z && z->state != LatchPuzzleGame::STATE::ACTION && z->state != LatchPuzzleGame::STATE::FLOATING) {
            // The reference follows a patrolling zombie, so its later fall or chase is measured
            // from where it began.
            lastPositions_[i] = p;
            continue;
        }
        // Slow movement adds up against the old reference: 0.02 a frame in one direction passes
        // 0.05 on the third frame.
        if (glm::length(p - lastPositions_[i]) > STILL_DISTANCE) moved = true;
    }
    if (moved)
        for (size_t i = 0; i < watched_.size(); ++i)
            if (const Entity* e = watched_[i].Get()) lastPositions_[i] = e->transform().position();
    return moved;
}

bool Game::EveryPinOut() const {
    for (GameItem* item : gameItems)
        if (auto* p = dynamic_cast<Pin*>(item); p && !p->isDone) return false;
    return true;
}

::BaseGame::PlayReport Game::Report() const {
    ::BaseGame::PlayReport r;
    r.decided = HasEnd();
    r.won = HasWon();
    // A WIN still waiting to be reported already scores 10. A least distance of 1.5 gives 3.5, and
    // one above 5 gives a negative score.
    r.progress = r.won || state == STATE::WIN ? 10.0f : closest_ >= 0 ? 5.0f - closest_ : 0.0f;
    // While a pin can still be pulled, now is a moment to act.
    if (IsPlaying() && PinsLeft() > 0) r.nextMoment = Time::time;
    return r;
}

int Game::PinsLeft() const {
    int left = 0;
    for (GameItem* item : gameItems)
        if (auto* p = dynamic_cast<Pin*>(item); p && !p->isDone) ++left;
    return left;
}

}  // namespace LatchPuzzleGame
