// A bullet or fire ball in flight: it hits the zombie only while in front of it, and goes back to the pool
// two units behind it.
#include <cmath>

#include "engine/core/Entity.h"
#include "engine/core/Fields.h"
#include "games/BulletDodge/BulletDodgeGame.h"

using BulletDodgeGame::Bullet;

ZP_COMPONENT(BulletDodgeGame::Bullet, "BulletDodgeGame.Bullet") {
    type.Base<BulletDodgeGame::GameItem>();
    type.Field("bulletKinds", &Bullet::bulletKinds);
}

namespace BulletDodgeGame {

using namespace engine;

void Bullet::BeginGame() {
    GameItem::BeginGame();
    // A pooled bullet comes back with isFinish still set by Unspawn, and UpdateGame would ignore
    // it until the flag is cleared.
    isForward = true;
    isFinish = false;
}

void Bullet::SetInfo(Vector3 spawn, Vector3 dir, float speed, Zombie* targetZombie, BULLET_TYPE type) {
    transform().SetPosition(spawn);
    target = targetZombie;
    bulletIndex = static_cast<int32_t>(type);
    direction = dir * speed;
    // direction now holds a velocity, dir times speed. At a speed of 0 it gives no heading, so the
    // old rotation stays.
    if (glm::length(direction) > 1e-6f) transform().LookAt(spawn + direction);
    // The list is ordered by the numeric values of BULLET_TYPE: type 1 shows bulletKinds[1] and
    // hides the other looks.
    for (size_t i = 0; i < bulletKinds.size(); ++i)
        if (Entity* look = bulletKinds[i].Get()) look->SetActive(static_cast<int32_t>(i) == bulletIndex);
}

void Bullet::UpdateGame(float dt) {
    if (isFinish) return;
    const Vector3 at = transform().position() + direction * dt;
    transform().SetPosition(at);
    Zombie* z = target.Get();
    if (!z) {
        Unspawn();
        return;
    }
    // Positive while the bullet is on the larger-z side of the zombie. Once past, it flies on
    // without hit tests until g drops below MIN_Z_DISTANCE.
    const float g = at.z - z->BodyPosition().z;
    isForward = g > 0;
    if (isForward) {
        const float offset = bulletIndex == 1 ? bulletOffsets[1] : bulletOffsets[0];
        if (z->CheckHit(at, offset)) {
            if (Game* owner = game.Get()) owner->HitZombie();
            Unspawn();
        }
    } else if (g < MIN_Z_DISTANCE) {
        Unspawn();
    }
}

void Bullet::Unspawn() {
    isFinish = true;
    if (Game* owner = game.Get()) owner->UnspawnBullet(this);
}

}  // namespace BulletDodgeGame
