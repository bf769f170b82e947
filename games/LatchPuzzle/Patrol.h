#pragma once
// One frame of a character's patrol, shared by humans, gunners and zombies: the character's own entity moves
// to where its path says, its display turns that way; a stop turns WALKING into IDLE, a start IDLE into
// WALKING.
#include "engine/animation/Animator.h"
#include "engine/core/Entity.h"
#include "gameplay/MovingObject.h"
#include "games/LatchPuzzle/LatchPuzzleGame.h"

namespace LatchPuzzleGame {

template <class Character>
void Patrol(Character& c, float dt) {
    MovingObject* path = c.Path.Get();
    if (!path || !c.shouldWalking) return;
    engine::Transform& mover = c.entity().transform();
    const engine::Vector3 now = mover.position();
    const engine::Vector3 p = path->GetPosition(dt, now);
    if (p == now) {
        if (c.state == STATE::WALKING) c.SetState(STATE::IDLE);
        return;
    }
    if (c.state == STATE::IDLE) c.SetState(STATE::WALKING);
    FaceAlongX(c.display.Get(), now, p);
    mover.SetPosition(p);
}

// The animation of the states humans and gunners share (walking, standing, floating); false for any other.
inline bool PlayMovementState(engine::Animator* a, STATE s) {
    switch (s) {
        case STATE::WALKING:
            if (a) a->SetTrigger("walk");
            return true;
        case STATE::IDLE:
            if (a) {
                a->SetTrigger("idle");
                a->SetBool("HitGround", true);
            }
            return true;
        case STATE::FLOATING:
            if (a) a->SetBool("HitGround", false);
            return true;
        default:
            return false;
    }
}

}  // namespace LatchPuzzleGame
