/*
 * Runs the zombie as a small state machine whose changes go through SetState, called from frame
 * updates, ground contacts and TriggerDead. Each update runs Patrol and then Chase, which runs out
 * the wait, enters ACTION, moves the zombie and starts the attack at biting distance. The bite
 * lands later, when the animation relay raises AttackHitEvent, and only then does the human die
 * and the game turn to WIN. BeginGame has to come first, since it looks up the ground layer and
 * subscribes to that relay.
 */
#include "games/LatchPuzzle/Zombie.h"

#include <cmath>

#include "audio/SoundIDs.h"
#include "audio/SoundSystem.h"
#include "engine/animation/Animator.h"
#include "engine/core/Entity.h"
#include "engine/core/Fields.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/device/DeviceServices.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/Collision2D.h"
#include "gameplay/AnimationCatchers.h"
#include "games/LatchPuzzle/Human.h"
#include "games/LatchPuzzle/Patrol.h"

ZP_COMPONENT(LatchPuzzleGame::Zombie, "LatchPuzzleGame.Zombie") {
    using Z = LatchPuzzleGame::Zombie;
    type.Base<LatchPuzzleGame::GameItem>();
    type.Field("human", &Z::human);
    type.Field("animator", &Z::animator);
    type.Field("display", &Z::display);
    type.Field("Path", &Z::Path);
    type.Field("catcher", &Z::catcher);
    type.Field("attackFX", &Z::attackFX);
    // Wired calls name their method as text, so these names have to stay as the scene data spells
    // them.
    type.Method("TriggerAction", &Z::TriggerAction);
    type.Method("TriggerDead", &Z::TriggerDead);
    type.Method("OnAttackHitEvent", &Z::OnAttackHitEvent);
}

namespace LatchPuzzleGame {

using namespace engine;

void Zombie::BeginGame() {
    GameItem::BeginGame();
    if (SoundSystem* sound = SoundSystem::Instance())
        sound->PlayRandomSFX(SoundIDs::SFX_NEUTRAL_1, SoundIDs::SFX_NEUTRAL_3);
    groundLayer = Layers::NameToLayer("Ground");
    // Without this flag a second BeginGame would add a second handler, and one hit of the
    // animation would land the bite twice.
    if (!subscribed_)
        if (auto* relay = catcher.Get()) {
            attackToken_ = relay->AttackHitEvent.Add([me = Ref<Zombie>(this)] {
                if (Zombie* z = me.Get()) z->OnAttackHitEvent();
            });
            subscribed_ = true;
        }
}

void Zombie::EndGame() {
    GameItem::EndGame();
    if (!subscribed_) return;
    if (auto* relay = catcher.Get()) relay->AttackHitEvent.Remove(attackToken_);
    subscribed_ = false;
}

Vector3 Zombie::At() const {
    const Entity* d = display.Get();
    return d ? d->transform().position() : transform().position();
}

// Measured between the drawn models where they are set. Chase has to rule out the -1 for "no
// human", which would otherwise pass as less than BITE_DISTANCE.
float Zombie::DistanceToHuman() const {
    const Human* h = human.Get();
    if (!h) return -1;
    const Entity* d = h->display.Get();
    return glm::length((d ? d->transform().position() : h->transform().position()) - At());
}

void Zombie::UpdateGame(float dt) {
    Patrol(*this, dt);
    Chase(dt);
}

void Zombie::Chase(float dt) {
    // A landing sets ticker to 0, so at 1/60 s a frame the chase starts after about 15 frames. A
    // patrol stop sets it to TIMER, which keeps this branch shut until the next landing.
    if (state == STATE::IDLE && shouldChasingHuman && ticker < TIMER) {
        ticker += dt;
        if (ticker >= TIMER) SetState(STATE::ACTION);
    }
    // A wait that has just ended falls through to here, so the first bite check comes in the same
    // frame.
    if (state != STATE::ACTION) return;
    const float distance = DistanceToHuman();
    if (distance >= 0 && distance < BITE_DISTANCE) {
        if (Animator* a = animator.Get()) a->SetTrigger("attack");
        SetState(STATE::WIN);
        return;
    }
    // chaseDirection already holds the speed: a 1/60 s frame moves the zombie 1.5 / 60 = 0.025
    // units.
    Transform& t = transform();
    t.SetPosition(t.position() + chaseDirection * dt);
}

void Zombie::TriggerAction() {
    shouldChasingHuman = true;
    // Set loose while the level is still open; a decided level stays decided.
    if (Game* g = game.Get(); g && g->IsPlaying()) g->state = Game::STATE::ACTION;
}

void Zombie::TriggerDead() {
    SetState(STATE::DEAD);
}

void Zombie::OnAttackHitEvent() {
    // Shot while its attack was under way: the bite does not land.
    if (state == STATE::DEAD) return;
    if (ParticleSystem* fx = attackFX.Get()) {
        fx->entity().SetActive(true);
        fx->Play();
    }
    if (Human* h = human.Get()) h->SetState(STATE::DEAD);
    DeviceServices::Get().PlayHaptic(HapticPulse::ImpactMedium);
    if (SoundSystem* sound = SoundSystem::Instance()) {
        static constexpr SoundIDs kBites[] = {SoundIDs::SFX_ZOMBIE_ATTACK, SoundIDs::SFX_ZOMBIE_BITE_1,
                                              SoundIDs::SFX_ZOMBIE_BITE_2, SoundIDs::SFX_ZOMBIE_BRAINS_1,
                                              SoundIDs::SFX_ZOMBIE_BRAINS_2};
        // The 5 is the length of kBites and has to change with it.
        sound->PlaySFX(kBites[Random::Range(0, 5)]);
    }
    Log::Info("LatchPuzzle: the bite lands");
    if (Game* g = game.Get()) g->SetState(Game::STATE::WIN);
}

void Zombie::OnCollisionEnter2D(const Collision2D& collision) {
    if (collision.layer() != groundLayer) return;
    ++groundContacts_;
    if (state == STATE::FLOATING) SetState(STATE::IDLE);
}

void Zombie::OnCollisionExit2D(const Collision2D& collision) {
    if (collision.layer() != groundLayer) return;
    // Leaving one of two ground colliders takes the count from 2 to 1 and changes nothing. Leaving
    // the last turns even a running zombie to FLOATING, so its landing starts the wait again and
    // picks a new direction.
    if (groundContacts_ > 0) --groundContacts_;
    if (groundContacts_ == 0) SetState(STATE::FLOATING);
}

void Zombie::SetState(STATE s) {
    if (s == state) return;
    // A shot zombie stays down, and one that has bitten stays on its prey: falls and landings change nothing.
    if (state == STATE::DEAD || (state == STATE::WIN && s != STATE::DEAD)) return;
    const STATE from = state;
    state = s;
    Animator* a = animator.Get();
    SoundSystem* sound = SoundSystem::Instance();
    switch (s) {
        case STATE::WALKING:
            if (a) a->SetTrigger("walk");
            break;
        case STATE::IDLE:
            if (from == STATE::FLOATING) {
                DeviceServices::Get().PlayHaptic(HapticPulse::ImpactLight);
                if (sound) sound->PlaySFX(SoundIDs::SFX_IMPACT_SOFT);
                if (a) a->SetBool("HitGround", true);
                ticker = 0;
            } else {
                ticker = TIMER;
                if (a) a->SetTrigger("idle");
            }
            break;
        case STATE::FLOATING:
            shouldWalking = false;
            if (a) a->SetBool("HitGround", false);
            break;
        case STATE::ACTION: {
            // Taken once, on entering ACTION, so the run does not follow a human that moves. A
            // human 3 units to the left gives {-1.5, 0, 0}; with no human, or one straight above,
            // the zombie stays where it is.
            Vector3 towards{0, 0, 0};
            if (Human* h = human.Get()) {
                const Entity* d = h->display.Get();
                towards = (d ? d->transform().position() : h->transform().position()) - At();
            }
            // Along the ground: in a side view a rise in the chase would lift the zombie off its feet.
            chaseDirection = std::abs(towards.x) > 1e-6f
                                 ? Vector3{towards.x > 0 ? CHASE_SPEED : -CHASE_SPEED, 0, 0}
                                 : Vector3{0, 0, 0};
            if (a) a->SetTrigger("walk");
            FaceAlongX(display.Get(), At(), At() + towards);
            break;
        }
        case STATE::DEAD:
            if (sound) sound->PlaySFX(SoundIDs::SFX_HISS);
            if (a) a->SetTrigger("die");
            break;
        default:
            break;
    }
}

}  // namespace LatchPuzzleGame
