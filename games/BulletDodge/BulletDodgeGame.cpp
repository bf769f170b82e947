/*
 * Runs a round in which the player slides a zombie sideways out of the soldiers' line of fire.
 * BeginGame prepares the level, StartGame opens play, and a hit or the zombie's spitting closes
 * it; isPlaying marks that span and gates the pointer input. Game time advances in fixed steps
 * whatever the frame rate. Shots are borrowed from a pool that outlives a single round, and are
 * handed back when they hit or have flown past. Report condenses the zombie's state, its walk and
 * the shots in flight into an outcome and a progress value.
 */
#include "games/BulletDodge/BulletDodgeGame.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Entity.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/PointerEventData.h"

using BulletDodgeGame::Game;

ZP_COMPONENT(BulletDodgeGame::Game, "BulletDodgeGame.Game") {
    type.Base<BaseGame::BaseGame>();
    type.Field("zombie", &Game::zombie);
    type.Field("solidersParent", &Game::solidersParent);
    type.Field("bulletTemplate", &Game::bulletTemplate);
    // Scene data binds pointer events to these operations by name, so renaming one means changing
    // the data too.
    type.Method("OnPointerDown", &Game::OnPointerDown);
    type.Method("OnDrag", &Game::OnDrag);
    type.Method("OnPointerUp", &Game::OnPointerUp);
}

ZP_COMPONENT(BulletDodgeGame::GameItem, "BulletDodgeGame.GameItem") {
    type.Base<BaseGame::BaseGameItem>();
}

namespace BulletDodgeGame {

using namespace engine;

// Turns the entity about the vertical only: the target is taken at the entity's own height, so it
// never tilts. A target straight above or below leaves no heading, and the rotation is kept.
void FaceFlat(Entity& entity, Vector3 target) {
    const Vector3 from = entity.transform().position();
    if (std::abs(target.x - from.x) + std::abs(target.z - from.z) < 1e-5f) return;
    entity.transform().LookAt({target.x, from.y, target.z});
}

void Game::BeginGame(bool isRefresh) {
    ::BaseGame::Game<Game, GameItem>::BeginGame(isRefresh);
    pending_ = 0;
    PrepareGame();
    Log::Info("[BulletDodge] begins with " + std::to_string(soliders.size()) + " soldiers at " +
              std::to_string(Time::time) + " s");
}

void Game::EndGame(bool isRefresh) {
    ::BaseGame::Game<Game, GameItem>::EndGame(isRefresh);
}

void Game::UpdateGame(float dt) {
    pending_ += dt;
    // With 2.5 steps pending, two run and half a step waits for the next frame. The small
    // tolerance lets a sum that rounding left just short of STEP still count as a full step.
    for (int steps = 0; pending_ + 1e-6f >= STEP; ++steps) {
        // A frame far too long (a stall) is not caught up on: the rest is dropped.
        if (steps == MAX_STEPS || HasEnd()) {
            pending_ = 0;
            break;
        }
        pending_ = std::max(0.0f, pending_ - STEP);
        ::BaseGame::Game<Game, GameItem>::UpdateGame(STEP);
    }
}

void Game::PrepareGame() {
    isPlaying = false;
    isTouchDown = false;
    if (Entity* templ = bulletTemplate.Get()) {
        // The pool is built once and kept when the level is prepared again. Two copies are enough
        // to start with, since it grows by copying a bullet in use.
        if (!bulletPool) bulletPool.emplace(templ, 2, &entity());
    } else {
        Log::Error("[BulletDodge] the level has no bullet template (Game.bulletTemplate)");
    }
    soliders.clear();
    Zombie* z = zombie.Get();
    if (!z) Log::Error("[BulletDodge] the level has no zombie (Game.zombie)");
    if (Entity* parent = solidersParent.Get()) {
        for (Solider* s : parent->GetComponentsInChildren<Solider>()) soliders.emplace_back(s);
        if (z) z->SetTargetPosition(parent->transform().position());
    } else {
        Log::Error("[BulletDodge] the level has no soldiers (Game.solidersParent)");
    }
    // The soldiers must be collected by now, because the zombie is prepared with their number.
    if (z) z->PrepareGame(static_cast<int>(soliders.size()));
    EachSolider([z](Solider& s) {
        s.SetTargetZombie(z);
        s.PrepareGame();
    });
}

void Game::StartGame() {
    if (Zombie* z = zombie.Get()) z->StartGame();
    EachSolider([](Solider& s) { s.StartGame(); });
    isPlaying = true;
    Log::Info("[BulletDodge] play starts at " + std::to_string(Time::time) + " s");
}

void Game::HitZombie() {
    isPlaying = false;
    if (Zombie* z = zombie.Get()) z->SetState(Zombie::STATE::DEAD);
    EachSolider([](Solider& s) { s.TriggerWin(); });
    Log::Info("[BulletDodge] the zombie is hit at " + std::to_string(Time::time) + " s");
}

void Game::OnZombieSpitting() {
    isPlaying = false;
    EachSolider([](Solider& s) { s.Stop(); });
}

void Game::OnSoliderHitPuke() {
    EachSolider([](Solider& s) { s.TriggerDead(); });
}

void Game::SpawnBullet(Vector3 spawnPosition, Vector3 direction, float bulletSpeed, BULLET_TYPE bulletType) {
    if (!bulletPool) return;
    Entity* e = bulletPool->Get();
    Bullet* bullet = e ? e->GetComponent<Bullet>() : nullptr;
    if (!bullet) {
        Log::Error("[BulletDodge] the bullet template has no Bullet");
        if (e) bulletPool->Deactive(e);
        return;
    }
    // Placed and aimed before activation, so a reused bullet does not appear at the spot where its
    // last flight ended.
    bullet->SetInfo(spawnPosition, direction, bulletSpeed, zombie.Get(), bulletType);
    e->SetActive(true);
    AddObject(bullet);
}

void Game::UnspawnBullet(Bullet* bullet) {
    if (!bullet) return;
    bullet->EndGame();
    if (bulletPool) bulletPool->Deactive(&bullet->entity());
}

std::vector<Vector3> Game::GetSolidersPosition() const {
    std::vector<Vector3> out;
    out.reserve(soliders.size());
    EachSolider([&out](Solider& s) { out.push_back(s.BodyPosition()); });
    return out;
}

// Ids of 0 and below steer; further fingers have positive ids and are ignored.
bool Game::FirstFinger(const PointerEventData& data) {
    return data.pointerId <= 0;
}

void Game::OnPointerDown(const PointerEventData& data) {
    if (!isPlaying || !FirstFinger(data)) return;
    isTouchDown = true;
    lastPos = data.pointerPressRaycast.worldPosition;
}

void Game::OnDrag(const PointerEventData& data) {
    if (!isPlaying || !FirstFinger(data)) return;
    // Off the touch zone there is no world point to steer by.
    if (!data.pointerCurrentRaycast.isValid()) return;
    const Vector3 at = data.pointerCurrentRaycast.worldPosition;
    if (!isTouchDown) {
        // A finger pressed during the camera's flight steers from its next move.
        isTouchDown = true;
        lastPos = at;
        return;
    }
    // Steering is relative: a finger going from x = 1.0 to 1.3 moves the zombie by 0.3, wherever
    // it was pressed. lastPos stays put while the finger is off the zone, so the whole gap is
    // applied on its return.
    if (Zombie* z = zombie.Get()) z->Move(at.x - lastPos.x);
    lastPos = at;
}

void Game::OnPointerUp(const PointerEventData& data) {
    if (!isPlaying || !FirstFinger(data)) return;
    isTouchDown = false;
}

// The greatest danger among the shots still approaching, from 0 (none near) to 1 (on course to
// hit). Skipping shots whose direction.z is not negative also keeps the division below away from
// zero.
float Game::Threat() const {
    const Zombie* z = zombie.Get();
    if (!z) return 0;
    const Vector3 body = z->BodyPosition();
    float threat = 0;
    for (const GameItem* item : gameItems) {
        const auto* b = dynamic_cast<const Bullet*>(item);
        if (!b || b->isFinish || !b->isForward || b->direction.z >= 0) continue;
        // Where the shot crosses the body's line, against the room it needs to miss.
        const Vector3 at = b->transform().position();
        // A shot at x = 1, z = 10 with direction x = -0.5, z = -5 reaches a body at z = 0 after 2
        // seconds, at x = 0.
        const float crossX = at.x + b->direction.x * (body.z - at.z) / b->direction.z;
        const float room =
            std::fabs(crossX - body.x) - (z->hitRange + b->bulletOffsets[b->bulletIndex == 1 ? 1 : 0]);
        // No room to spare gives 1, one unit gives 0.5, two units or more give 0.
        threat = std::max(threat, std::clamp(1.0f - room / 2.0f, 0.0f, 1.0f));
    }
    return threat;
}

::BaseGame::PlayReport Game::Report() const {
    ::BaseGame::PlayReport r = ::BaseGame::Game<Game, GameItem>::Report();
    if (const Zombie* z = zombie.Get()) {
        using S = Zombie::STATE;
        // The outcome is settled before the game declares it: at the hit (the death animation follows), or
        // once the zombie spits (nothing can hit it any more and the pukes cannot miss).
        const bool spat = z->state == S::ATTACKING || z->state == S::PUKE_MOVING || z->state == S::WIN;
        if (!r.decided && (spat || z->state == S::DEAD)) {
            r.decided = true;
            r.won = spat;
        }
        const float walked =
            std::clamp(z->distance > 0 ? z->BodyLocalPosition().z / z->distance : 1.0f, 0.0f, 1.0f);
        // A zombie in a line of fire counts a hair less than one walking free: less than one step of the walk,
        // so the walk still comes first and a later moment always counts more than an earlier one.
        const float stepOfWalk = z->distance > 0 ? z->speed * STEP / z->distance : 0.0f;
        // With 0.25 of the way walked and a step worth 0.01, full threat gives 0.241; one step
        // further on it gives 0.251, already above the unthreatened 0.25.
        r.progress = spat ? 1.0f : walked - 0.9f * stepOfWalk * Threat();
    }
    if (Steering()) {
        double next = -1;
        EachSolider([&next](Solider& s) {
            if (!s._start) return;
            // The time at which this soldier's ticker reaches shootTimer; an overdue one counts as
            // now. The earliest is kept, and -1 remains when no soldier has started.
            const double at = Time::time + std::max(0.0f, s.shootTimer - s.ticker);
            if (next < 0 || at < next) next = at;
        });
        r.nextMoment = next;
    }
    return r;
}

}  // namespace BulletDodgeGame
