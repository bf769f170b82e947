/*
 * Drives the zombie the player steers. Move and StopMoving only record the direction and choose
 * the state, while UpdateGame takes the steps, brings the camera along and looks for someone to
 * bite after each step that moved. A bite holds the zombie in place for ATTACK_TIMER, and during
 * it the animation's hit event turns the victim. When the timer ends, isMoving decides between
 * walking on and standing.
 */
#include <algorithm>

#include "audio/SoundIDs.h"
#include "audio/SoundSystem.h"
#include "engine/animation/Animator.h"
#include "engine/core/Fields.h"
#include "gameplay/AnimationCatchers.h"
#include "games/OutbreakBoard/Characters.h"

ZP_COMPONENT(OutbreakBoardGame::Zombie, "OutbreakBoardGame.Zombie") {
    using Z = OutbreakBoardGame::Zombie;
    type.Base<OutbreakBoardGame::Character>();
    type.Field("animator", &Z::animator);
    type.Field("catcher", &Z::catcher);
    type.Field("follower", &Z::follower);
    type.Field("attackRadius", &Z::attackRadius);
}

namespace OutbreakBoardGame {

using namespace engine;

void Zombie::BeginGame() {
    Character::BeginGame();
    lastPosition = transform().localPosition;
    if (!animator) animator = entity().GetComponentInChildren<Animator>(true);
    if (!catcher) catcher = entity().GetComponentInChildren<ZombieAnimationCatcher>(true);
    // The camera's offset is measured at this moment, so both must already stand where the level
    // wants them.
    if (CameraFollower* f = follower.Get()) f->SetTarget(&entity());
    if (ZombieAnimationCatcher* c = catcher.Get(); c && !subscribed_) {
        hitToken_ = c->AttackHitEvent.Add([me = Ref<Zombie>(this)] {
            if (Zombie* z = me.Get()) z->OnAttackHitEvent();
        });
        // The end of the death animation loses the level.
        deadToken_ = c->DeadEndEvent.Add([me = Ref<Zombie>(this)] {
            if (Zombie* z = me.Get()) z->SetLose();
        });
        subscribed_ = true;
    }
}

void Zombie::EndGame() {
    Character::EndGame();
    if (!subscribed_) return;
    if (ZombieAnimationCatcher* c = catcher.Get()) {
        c->AttackHitEvent.Remove(hitToken_);
        c->DeadEndEvent.Remove(deadToken_);
    }
    // Cleared even when the catcher is gone, so the next BeginGame subscribes again.
    subscribed_ = false;
}

void Zombie::Move(Vector2 offset) {
    // Steering cannot bring a dead zombie back, and StopMoving keeps to the same rule.
    if (state == STATE::DEAD) return;
    // The joystick's y becomes z on the ground: an offset of (1.2, 1.6) gives {1.2, 0, 1.6} *
    // Speed. The length is kept, so a longer drag gives a longer direction.
    direction = Vector3{offset.x, 0, offset.y} * Speed;
    if (state == STATE::ATTACKING) {
        // The finger may steer on during a bite: once it is over the zombie walks where the joystick points
        // then, not where it pointed before the bite.
        isMoving = true;
        return;
    }
    FaceLocal(transform().localPosition + direction);
    if (!isMoving) {
        isMoving = true;
        SetState(STATE::WALKING);
    }
}

void Zombie::StopMoving() {
    // Cleared during a bite as well, so that the zombie stands still once the bite is over.
    isMoving = false;
    if (state != STATE::ATTACKING && state != STATE::DEAD) SetState(STATE::IDLE);
}

void Zombie::OnAttackHitEvent() {
    // The victim has been waiting in WAIT_INFECTED since LookForBite. Clearing the target
    // afterwards makes a repeated event harmless.
    if (HumanAI* h = hitTarget.Get()) h->SetState(HumanAI::STATE::INFECTED);
    hitTarget = nullptr;
}

void Zombie::SetState(STATE s) {
    // Entering the same state again would repeat its trigger, and for a bite also restart the
    // timer and the sound.
    if (s == state) return;
    state = s;
    Animator* a = animator.Get();
    switch (s) {
        case STATE::IDLE:
            if (a) a->SetTrigger("idle");
            break;
        case STATE::WALKING:
            if (a) a->SetTrigger("walk");
            break;
        case STATE::ATTACKING:
            if (a) a->SetTrigger("attack");
            ticker = 0;
            if (SoundSystem* sound = SoundSystem::Instance())
                sound->PlayRandomSFX(SoundIDs::SFX_ZOMBIE_BITE_1, SoundIDs::SFX_ZOMBIE_BITE_2);
            break;
        case STATE::DEAD:
            if (a) a->SetTrigger("die");
            break;
    }
}

void Zombie::UpdateGame(float dt) {
    Character::UpdateGame(dt);
    if (state == STATE::ATTACKING) {
        // Counted until it is past the bite's length (a tick landing exactly on it still goes on).
        if (ticker <= ATTACK_TIMER) {
            ticker += dt;
            if (ticker > ATTACK_TIMER) {
                // Move stores a new direction during a bite without turning the body, so the turn
                // is made up here.
                if (isMoving) FaceLocal(transform().localPosition + direction);
                SetState(isMoving ? STATE::WALKING : STATE::IDLE);
            }
        }
        return;
    }
    if (state != STATE::WALKING || !gameBoard) return;
    const Vector3 next = NextPosition(direction);
    // A blocked zombie stops here, so it neither moves the camera nor looks for a bite.
    if (next == transform().localPosition) return;
    transform().localPosition = next;
    if (CameraFollower* f = follower.Get()) f->UpdatePosition();
    LookForBite();
}

void Zombie::LookForBite() {
    const Vector3 at = transform().position();
    // Dropped before each search, so a hit event cannot act on a victim from an earlier bite.
    hitTarget = nullptr;
    for (auto& ref : flocks) {
        FlockOfCharacters* flock = ref.Get();
        if (!flock) continue;
        HumanAI* h = flock->CheckHitTarget(at, attackRadius);
        if (!h) continue;
        hitTarget = h;
        // The victim is marked as bitten before the flock panics below, so it already counts as
        // infected when the others are told.
        h->SetState(HumanAI::STATE::WAIT_INFECTED);
        h->transform().LookAt({at.x, h->transform().position().y, at.z});
        SetState(STATE::ATTACKING);
        const Vector3 hp = h->transform().position();
        // Each looks at the other at its own height, so neither tilts when they stand on different
        // levels.
        transform().LookAt({hp.x, at.y, hp.z});
        flock->TriggerPanicMode(at);
        // One bite per step: the first flock in the list with a human in reach is taken, and only
        // that flock panics.
        return;
    }
}

}  // namespace OutbreakBoardGame
