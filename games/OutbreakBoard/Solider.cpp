/*
 * Runs a soldier that walks a path or turns on the spot, and shoots the zombie when it comes into
 * view. Each update moves or turns the display entity first and then tests the sight from its new
 * place. Shoot plays the effects and tells the zombie to die. From then on isShooting ends each
 * update early, so the soldier stands still and does not fire again.
 */
#include "audio/SoundIDs.h"
#include "audio/SoundSystem.h"
#include "engine/animation/Animator.h"
#include "engine/core/Fields.h"
#include "engine/device/DeviceServices.h"
#include "engine/particles/ParticleSystem.h"
#include "gameplay/FieldOfView.h"
#include "gameplay/MovingObject.h"
#include "gameplay/TurningObject.h"
#include "games/OutbreakBoard/Characters.h"

ZP_COMPONENT(OutbreakBoardGame::Solider, "OutbreakBoardGame.Solider") {
    using S = OutbreakBoardGame::Solider;
    type.Base<OutbreakBoardGame::GameItem>();
    type.Field("path", &S::path);
    type.Field("turningObj", &S::turningObj);
    type.Field("display", &S::display);
    type.Field("animator", &S::animator);
    type.Field("fov", &S::fov);
    type.Field("muzzleParticle", &S::muzzleParticle);
    type.Field("zombieHitFX", &S::zombieHitFX);
}

namespace OutbreakBoardGame {

using namespace engine;

void Solider::BeginGame() {
    GameItem::BeginGame();
    Entity* d = display.Get();
    // Without a display of its own the soldier moves its whole entity. This comes first because
    // the lookups and the starting rotation below use the result.
    if (!d) d = &entity();
    display = d;
    if (!animator) animator = d->GetComponentInChildren<Animator>(true);
    if (!fov) fov = d->GetComponentInChildren<FieldOfView>(true);
    if (TurningObject* t = turningObj.Get()) t->SetupNextRotation(d->transform().rotation());
    if (Game* g = game.Get()) zombie = g->zombie;
    isBegin = true;
}

void Solider::UpdateGame(float dt) {
    GameItem::UpdateGame(dt);
    Entity* d = display.Get();
    if (isShooting || !isBegin || !d) return;
    Transform& t = d->transform();
    // A path takes precedence: turningObj is used only when there is none.
    if (MovingObject* mover = path.Get()) {
        const Vector3 at = t.position();
        const Vector3 p = mover->GetPosition(dt, at);
        if (p != at) {
            // A step with no horizontal part gives no heading, so the soldier keeps the one it
            // has.
            if (glm::length(Vector3{p.x - at.x, 0, p.z - at.z}) > 0) t.LookAt({p.x, at.y, p.z});
            t.SetPosition(p);
            if (!isWalking) {
                // Remembered so that the walk and idle triggers are sent once per change, not on
                // every update.
                isWalking = true;
                if (Animator* a = animator.Get()) a->SetTrigger("walk");
            }
        } else if (isWalking) {
            isWalking = false;
            if (Animator* a = animator.Get()) a->SetTrigger("idle");
        }
    } else if (TurningObject* turner = turningObj.Get()) {
        const Quaternion now = t.rotation();
        const Quaternion r = turner->GetRotation(dt, now);
        if (r != now) t.SetRotation(r);
    }
    Zombie* z = zombie.Get();
    FieldOfView* sight = fov.Get();
    if (!z || !sight) return;
    const Vector3 zp = z->transform().position();
    const float distance = glm::length(zp - t.position());
    // The plain distance test comes first, so the field of view is asked only about a zombie
    // inside its range. A distance equal to the range is still out.
    if (distance < sight->range && sight->CheckHit(zp)) Shoot(zp, distance);
}

void Solider::Shoot(Vector3 zp, float distance) {
    // One shot per soldier; a second soldier's shot at a zombie already down changes nothing.
    isShooting = true;
    if (Animator* a = animator.Get()) a->SetTrigger("shoot");
    DeviceServices::Get().PlayHaptic(HapticPulse::ImpactMedium);
    if (SoundSystem* sound = SoundSystem::Instance())
        sound->PlayRandomSFX(SoundIDs::SFX_GUNSHOT_1, SoundIDs::SFX_GUNSHOT_2);
    // Used without a check because UpdateGame returns early when there is no display.
    Transform& t = display->transform();
    const Vector3 at = t.position();
    // Turned before the muzzle's position is read, so that a muzzle attached to the display is
    // measured where the shot leaves it. Aiming at the soldier's own height keeps the body
    // upright.
    t.LookAt({zp.x, at.y, zp.z});
    if (ParticleSystem* muzzle = muzzleParticle.Get()) {
        const Vector3 from = muzzle->transform().position();
        Vector3 toward = zp - from;
        toward.y = 0;
        const float length = glm::length(toward);
        // A zombie straight above or below the muzzle gives no direction to divide by, so the hit
        // effect is left out while the muzzle still fires.
        if (ParticleSystem* hit = zombieHitFX.Get(); hit && length > 0) {
            // Placed at the muzzle's height on the line to the zombie, DISTANCE_OFFSET short of
            // the full distance. With an offset of 0.5, a distance of 5 puts it 4.5 from the
            // muzzle.
            hit->transform().SetPosition(from + toward / length * (distance - DISTANCE_OFFSET));
            hit->entity().SetActive(true);
            hit->Play();
        }
        muzzle->entity().SetActive(true);
        muzzle->Play();
    }
    // The level is not lost here: the zombie sets that when its death animation ends.
    if (Zombie* z = zombie.Get()) z->TriggerDead();
}

}  // namespace OutbreakBoardGame
