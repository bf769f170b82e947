/*
 * Moves the gunner along its path and carries out its shot. TriggerAction enters ACTION through
 * SetState, which calls Shoot; Shoot ends the patrol, plays the effects, marks the zombie DEAD and
 * sets the game to LOSE. Missing references are skipped one by one, so the level is lost even
 * without a zombie or effects.
 */
#include "games/LatchPuzzle/Gunner.h"

#include "audio/SoundIDs.h"
#include "audio/SoundSystem.h"
#include "engine/animation/Animator.h"
#include "engine/core/Entity.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/device/DeviceServices.h"
#include "engine/particles/ParticleSystem.h"
#include "games/LatchPuzzle/Patrol.h"
#include "games/LatchPuzzle/Zombie.h"

ZP_COMPONENT(LatchPuzzleGame::Gunner, "LatchPuzzleGame.Gunner") {
    using G = LatchPuzzleGame::Gunner;
    type.Base<LatchPuzzleGame::GameItem>();
    type.Field("zombie", &G::zombie);
    type.Field("animator", &G::animator);
    type.Field("display", &G::display);
    type.Field("Path", &G::Path);
    type.Field("gunShotFX", &G::gunShotFX);
    type.Field("zombieHitFX", &G::zombieHitFX);
    type.Method("TriggerAction", &G::TriggerAction);
}

namespace LatchPuzzleGame {

using namespace engine;

void Gunner::UpdateGame(float dt) {
    Patrol(*this, dt);
}

void Gunner::TriggerAction() {
    SetState(STATE::ACTION);
}

void Gunner::SetState(STATE s) {
    // A second trigger finds ACTION already set and fires nothing.
    if (s == state) return;
    state = s;
    Animator* a = animator.Get();
    // Movement states end here, even without an animator; only the others reach the switch.
    if (PlayMovementState(a, s)) return;
    switch (s) {
        case STATE::ACTION:
            Shoot();
            break;
        case STATE::DEAD:
            if (a) a->SetTrigger("die");
            break;
        default:
            break;
    }
}

void Gunner::Shoot() {
    // Patrol would otherwise keep moving the gunner and turning its display along the path.
    shouldWalking = false;
    Zombie* target = zombie.Get();
    const Entity* aim = target ? (target->display ? target->display.Get() : &target->entity()) : nullptr;
    if (aim) FaceAlongX(display.Get(), transform().position(), aim->transform().position());
    DeviceServices::Get().PlayHaptic(HapticPulse::ImpactMedium);
    if (SoundSystem* sound = SoundSystem::Instance())
        sound->PlayRandomSFX(SoundIDs::SFX_GUNSHOT_1, SoundIDs::SFX_GUNSHOT_2);
    if (Animator* a = animator.Get()) a->SetTrigger("shoot");
    ParticleSystem* muzzle = gunShotFX.Get();
    if (muzzle) muzzle->Play();
    if (aim) {
        const Vector3 from = display ? display->transform().position() : transform().position();
        const Vector3 to = aim->transform().position();
        const float d = glm::length(to - from);
        // At zero distance there is no direction to work out, and dividing by it must be avoided.
        const Vector3 u = d > 1e-6f ? (to - from) / d : Vector3{0, 0, 0};
        if (ParticleSystem* hit = zombieHitFX.Get()) {
            const Vector3 origin = muzzle ? muzzle->transform().position() : from;
            // The distance is taken from the display but laid off from the muzzle: a target 4
            // units away puts the effect 3.5 units along the line of fire.
            hit->transform().SetPosition(origin + u * (d - DISTANCE_OFFSET));
            hit->entity().SetActive(true);
            hit->Play();
        }
    }
    Log::Info("LatchPuzzle: gunner " + entity().name() + " shoots");
    if (target) target->SetState(STATE::DEAD);
    if (Game* g = game.Get()) g->SetState(Game::STATE::LOSE);
}

}  // namespace LatchPuzzleGame
