/*
 * Drives a zombie through a state machine in which SetState changes the state and starts the
 * matching animation. AddPoint fills Path, and Run consumes it by index while the state is RUN.
 * Touching an uninfected human stores it in lastHuman and switches to ATTACK; the animation's hit
 * event then infects it, while UpdateGame separately times the return to RUN. BeginGame and
 * EndGame bracket the subscription to that event, and hitting an obstacle ends the run through
 * TriggerDeadForce.
 */
#include "games/PathDraw/Character.h"

#include "audio/SoundIDs.h"
#include "audio/SoundSystem.h"
#include "engine/animation/Animator.h"
#include "engine/core/Fields.h"
#include "engine/core/Layers.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "gameplay/AnimationCatchers.h"
#include "games/PathDraw/Human.h"
#include "games/PathDraw/RouteMath.h"

ZP_COMPONENT(PathDrawGame::Character, "PathDrawGame.Character") {
    using C = PathDrawGame::Character;
    type.Base<PathDrawGame::GameItem>();
    type.Field("pathColor", &C::pathColor);
    type.Field("crashForce", &C::crashForce);
    type.Field("animator", &C::animator);
    type.Field("catcher", &C::catcher);
    type.Field("hitFX", &C::hitFX);
    type.Field("rigBody", &C::rigBody);
    type.Method("OnAttackHitEvent", &C::OnAttackHitEvent);
}

namespace PathDrawGame {

using namespace engine;

void Character::Awake() {
    obstacleLayer = Layers::NameToLayer("Obstacle");
    itemLayer = Layers::NameToLayer("Item");
    if (!animator) animator = entity().GetComponentInChildren<Animator>(true);
    if (!catcher) catcher = entity().GetComponentInChildren<ZombieAnimationCatcher>(true);
    if (!rigBody) rigBody = entity().GetComponent<Rigidbody>();
    // Comes last, since Trigger does nothing without an animator; the state is still NONE, so the
    // idle request passes SetState's check for a repeated state.
    SetState(STATE::IDLE);
}

void Character::BeginGame() {
    GameItem::BeginGame();
    if (SoundSystem* sound = SoundSystem::Instance())
        sound->PlayRandomSFX(SoundIDs::SFX_NEUTRAL_1, SoundIDs::SFX_NEUTRAL_3);
    if (!subscribed_)
        if (auto* relay = catcher.Get()) {
            // The lambda holds a Ref and tests it at each event, so a relay that outlives this
            // zombie calls nothing.
            hitToken_ = relay->AttackHitEvent.Add([me = Ref<Character>(this)] {
                if (Character* c = me.Get()) c->OnAttackHitEvent();
            });
            subscribed_ = true;
        }
}

void Character::EndGame() {
    GameItem::EndGame();
    if (subscribed_) {
        if (auto* relay = catcher.Get()) relay->AttackHitEvent.Remove(hitToken_);
        subscribed_ = false;
    }
}

void Character::UpdateGame(float dt) {
    if (state != STATE::ATTACK) return;
    ticker += dt;
    // ticker starts at 0 on entering ATTACK and must pass 1 s, not just reach it: with steps of
    // 0.25 s the fourth gives 1.0 and the fifth resumes the run.
    if (ticker > WAIT_TIMER) SetState(STATE::RUN);
}

void Character::AddPoint(Vector3 point) {
    // Routes are flat, at the zombie's own height.
    AppendRoutePoints(Path, {point.x, transform().position().y, point.z}, maxDistance);
}

void Character::ResetPath() {
    Path.clear();
    pointIndex = 0;
    safePoints = 0;
    safeBlocked = false;
}

bool Character::Run(float dt) {
    const int count = static_cast<int>(Path.size());
    if (pointIndex >= count) return true;
    // A bite returns false without moving pointIndex, so the route resumes at the same point;
    // IDLE, WIN and DIE count as finished, so RUN must be set before the first call.
    if (state != STATE::RUN) return state != STATE::ATTACK;
    const Vector3 target = Path[static_cast<size_t>(pointIndex)];
    const Vector3 at = transform().position();
    if (target.x != at.x || target.z != at.z) transform().LookAt({target.x, at.y, target.z});
    transform().SetPosition(SmoothStepTowards(at, target, dt, dt));
    ++pointIndex;
    return pointIndex >= count;
}

void Character::TriggerDeadForce(Vector3 direction) {
    killed = true;
    if (Rigidbody* body = rigBody.Get()) {
        body->constraints = RigidbodyConstraints::None;
        body->AddForce(direction * crashForce, ForceMode::Force);
    }
    SetState(STATE::DIE);
}

void Character::Trigger(const char* name) {
    if (Animator* a = animator.Get()) a->SetTrigger(name);
}

void Character::SetState(STATE s) {
    // Asking for the current state again must not restart its animation, its sound or the bite
    // timer.
    if (s == state) return;
    state = s;
    SoundSystem* sound = SoundSystem::Instance();
    switch (s) {
        case STATE::IDLE:
            Trigger("idle");
            break;
        case STATE::RUN:
            Trigger("walk");
            break;
        case STATE::ATTACK:
            if (sound) sound->PlayRandomSFX(SoundIDs::SFX_ZOMBIE_ATTACK, SoundIDs::SFX_ZOMBIE_BRAINS_2);
            if (Human* h = lastHuman.Get()) {
                const Vector3 at = transform().position(), to = h->transform().position();
                if (to.x != at.x || to.z != at.z) transform().LookAt({to.x, at.y, to.z});
            }
            Trigger("attack");
            ticker = 0;
            break;
        case STATE::WIN:
            Trigger("win");
            break;
        case STATE::DIE:
            if (sound) sound->PlaySFX(SoundIDs::SFX_HISS);
            Trigger("die");
            break;
        case STATE::NONE:
            break;
    }
}

void Character::OnAttackHitEvent() {
    if (ParticleSystem* fx = hitFX.Get()) fx->Play();
    if (Human* h = lastHuman.Get(); h && !h->IsInfected()) h->Infect(this);
    lastHuman = nullptr;
}

void Character::OnTriggerEnter(Collider* other) {
    if (state != STATE::RUN || !other) return;
    Entity& e = other->entity();
    if (e.layer != itemLayer) return;
    Human* human = e.GetComponent<Human>();
    if (human && !human->IsInfected()) {
        // Stored before SetState, which reads lastHuman to turn towards the human.
        lastHuman = human;
        SetState(STATE::ATTACK);
    } else {
        lastHuman = nullptr;
    }
}

void Character::OnCollisionEnter(const Collision& collision) {
    if (state != STATE::RUN || !collision.entity || collision.entity->layer != obstacleLayer) return;
    const Vector3 away = transform().position() - collision.entity->transform().position();
    // The push is not normalized, so it grows with the distance between the two origins: an offset
    // of (0.3, 0, 0.4) becomes (0.3, 1, 0.4), and a crashForce of 100 makes it (30, 100, 40).
    TriggerDeadForce(away + Vector3{0, 1, 0});
}

}  // namespace PathDrawGame
