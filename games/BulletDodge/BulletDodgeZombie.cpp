// The player's zombie: the camera's fly-out and back, the walk, the sideways steering, the hit test and the
// spit with one puke per soldier.
#include <algorithm>
#include <cmath>

#include "audio/SoundIDs.h"
#include "audio/SoundSystem.h"
#include "engine/animation/Animator.h"
#include "engine/core/Entity.h"
#include "engine/core/Fields.h"
#include "engine/device/DeviceServices.h"
#include "engine/particles/ParticleSystem.h"
#include "gameplay/AnimationCatchers.h"
#include "games/BulletDodge/BulletDodgeGame.h"

using BulletDodgeGame::Zombie;

ZP_ENUM(BulletDodgeGame::Zombie::STATE, "BulletDodge.ZombieState") {
    using S = BulletDodgeGame::Zombie::STATE;
    e.Value("NONE", S::NONE);
    e.Value("PREPARING", S::PREPARING);
    e.Value("WAIT_CAMERA", S::WAIT_CAMERA);
    e.Value("CAMERA_BACK", S::CAMERA_BACK);
    e.Value("IDLE", S::IDLE);
    e.Value("CHASING", S::CHASING);
    e.Value("ATTACKING", S::ATTACKING);
    e.Value("PUKE_MOVING", S::PUKE_MOVING);
    e.Value("DEAD", S::DEAD);
    e.Value("WIN", S::WIN);
}

ZP_COMPONENT(BulletDodgeGame::Zombie, "BulletDodgeGame.Zombie") {
    type.Base<BulletDodgeGame::GameItem>();
    type.Field("mainCamera", &Zombie::mainCamera);
    type.Field("animator", &Zombie::animator);
    type.Field("animCatcher", &Zombie::animCatcher);
    type.Field("display", &Zombie::display);
    type.Field("puke", &Zombie::puke);
    type.Field("deadFX", &Zombie::deadFX);
    type.Field("distance", &Zombie::distance);
    type.Field("hitRange", &Zombie::hitRange);
    type.Field("speed", &Zombie::speed);
    type.Field("MoveSpeed", &Zombie::MoveSpeed);
    type.Field("moveLimitRange", &Zombie::moveLimitRange);
}

namespace BulletDodgeGame {

using namespace engine;

namespace {

void RandomSFX(SoundIDs from, SoundIDs to) {
    if (SoundSystem* sound = SoundSystem::Instance()) sound->PlayRandomSFX(from, to);
}

void Trigger(const Ref<Animator>& animator, const char* name) {
    if (Animator* a = animator.Get()) a->SetTrigger(name);
}

}  // namespace

// Going to IDLE comes before the early return, so a repeated begin also leaves the old state and
// SetState doesn't drop a later PREPARING as a repeat. spittingToken_ stands for both
// subscriptions, which are made and removed together.
void Zombie::BeginGame() {
    GameItem::BeginGame();
    SetState(STATE::IDLE);
    ZombieAnimationCatcher* relay = animCatcher.Get();
    if (!relay || spittingToken_) return;
    spittingToken_ = relay->SpittingEvent.Add([self = Ref<Zombie>(this)] {
        if (Zombie* z = self.Get()) z->OnSpittingEvent();
    });
    deadEndToken_ = relay->DeadEndEvent.Add([self = Ref<Zombie>(this)] {
        if (Zombie* z = self.Get()) z->OnDeadEndEvent();
    });
}

void Zombie::EndGame() {
    GameItem::EndGame();
    if (ZombieAnimationCatcher* relay = animCatcher.Get(); relay && spittingToken_) {
        relay->SpittingEvent.Remove(spittingToken_);
        relay->DeadEndEvent.Remove(deadEndToken_);
    }
    spittingToken_ = deadEndToken_ = 0;
}

Vector3 Zombie::BodyPosition() const {
    return display ? display->transform().position() : transform().position();
}

Vector3 Zombie::BodyLocalPosition() const {
    return display ? display->transform().localPosition : Vector3{0, 0, 0};
}

// The target must be set with SetTargetPosition first, because entering PREPARING reads it to
// place the camera's far end. The scene's own puke is entry 0 and the rest are copies, so three
// soldiers need two copies. Spare pukes from an earlier, larger count stay in the list, which is
// why the loops over it also stop at the end of destinationList.
void Zombie::PrepareGame(int soliderCount) {
    const size_t count = static_cast<size_t>(std::max(0, soliderCount));
    destinationList.assign(count, Vector3{0, 0, 0});
    // A second begin keeps the copies it made the first time.
    if (Entity* first = puke.Get()) {
        if (pukes.empty()) pukes.emplace_back(first);
        while (pukes.size() < count) {
            Entity* copy = Entity::Instantiate(
                *first, first->transform().parent() ? &first->transform().parent()->entity() : nullptr);
            copy->transform().localPosition = first->transform().localPosition;
            copy->transform().localRotation = first->transform().localRotation;
            copy->transform().localScale = first->transform().localScale;
            copy->SetActive(false);
            pukes.emplace_back(copy);
        }
    }
    SetState(STATE::PREPARING);
}

void Zombie::StartGame() {
    RandomSFX(SoundIDs::SFX_NEUTRAL_1, SoundIDs::SFX_NEUTRAL_3);
    SetState(STATE::CHASING);
}

// Runs a state's entry actions once; asking for the current state again does nothing, so a second
// TriggerDead doesn't replay the death. The state is stored before the actions, so game code
// called from here already sees the new one. Which state it comes from isn't checked: that is up
// to the callers.
void Zombie::SetState(STATE s) {
    if (s == state) return;
    state = s;
    switch (s) {
        case STATE::PREPARING: {
            Entity* camera = mainCamera.Get();
            defaultCameraPos = startPos = camera ? camera->transform().position() : Vector3{0, 0, 0};
            // The camera's travel is OFFSET_Z less than the distance to the target, and goes along
            // world +Z only: a target 20 away gives 16.
            const float reach = glm::length(targetPos - transform().position()) - OFFSET_Z;
            destinationPos = startPos + Vector3{0, 0, 1} * reach;
            ticker = 0;
            break;
        }
        case STATE::WAIT_CAMERA:
            ticker = 0;
            break;
        case STATE::CAMERA_BACK: {
            Entity* camera = mainCamera.Get();
            startPos = camera ? camera->transform().position() : defaultCameraPos;
            destinationPos = defaultCameraPos;
            ticker = 0;
            break;
        }
        case STATE::CHASING:
            Trigger(animator, "walk");
            break;
        case STATE::ATTACKING:
            if (Game* g = game.Get()) g->OnZombieSpitting();
            Trigger(animator, "spit");
            RandomSFX(SoundIDs::SFX_PUKE_1, SoundIDs::SFX_PUKE_2);
            break;
        case STATE::PUKE_MOVING: {
            // Until now startPos served the camera's moves; from here on it is the launch point
            // that PlacePukes works from.
            startPos = puke ? puke->transform().position() : BodyPosition();
            const Vector3 body = BodyPosition();
            const std::vector<Vector3> targets = game ? game->GetSolidersPosition() : std::vector<Vector3>{};
            // With the body at (1, 0, 7), the launch point at (1, 1.5, 7.5) and a soldier at (3,
            // 0, 15), the offset is (2, 0, 8) and the puke ends at (3, 1.5, 15.5). Soldiers beyond
            // the count given to PrepareGame get none.
            for (size_t i = 0; i < targets.size() && i < destinationList.size(); ++i) {
                // Where the soldier stands from the body, taken from the launch point.
                destinationList[i] = startPos + (targets[i] - body);
                if (i < pukes.size())
                    if (Entity* p = pukes[i].Get()) {
                        p->transform().SetPosition(startPos);
                        p->SetActive(true);
                    }
            }
            DeviceServices::Get().PlayHaptic(HapticPulse::ImpactLight);
            RandomSFX(SoundIDs::SFX_IMPACT_SQUISHY_1, SoundIDs::SFX_IMPACT_SQUISHY_3);
            ticker = 0;
            break;
        }
        case STATE::DEAD:
            DeviceServices::Get().PlayHaptic(HapticPulse::ImpactMedium);
            RandomSFX(SoundIDs::SFX_IMPACT_HARD_1, SoundIDs::SFX_IMPACT_HARD_3);
            if (SoundSystem* sound = SoundSystem::Instance()) sound->PlaySFX(SoundIDs::SFX_HISS);
            if (ParticleSystem* fx = deadFX.Get()) fx->Play();
            Trigger(animator, "die");
            break;
        case STATE::WIN:
            for (auto& p : pukes)
                if (Entity* e = p.Get()) e->SetActive(false);
            Trigger(animator, "win");
            break;
        case STATE::NONE:
        case STATE::IDLE:
            break;
    }
}

// Eases out: at 0.25 s t is 0.5 and k is 0.75, so three quarters of the way is done at half time.
// The clamp on ticker makes the move end exactly at k = 1. The result is true just on the call
// that gets there and false on later ones, so the caller moves on once. The 2 in t is 1 /
// CAMERA_TIMER and must change with it.
bool Zombie::UpdateCamera(float dt) {
    if (ticker >= CAMERA_TIMER) return false;
    ticker = std::min(ticker + dt, CAMERA_TIMER);
    const float t = 2.0f * ticker;
    const float k = 2.0f * t - t * t;
    if (Entity* camera = mainCamera.Get())
        camera->transform().SetPosition(startPos + (destinationPos - startPos) * k);
    return ticker >= CAMERA_TIMER;
}

// Only the timed states and the walk advance here. ATTACKING waits for the spit event and DEAD for
// the end of its animation.
void Zombie::UpdateGame(float dt) {
    switch (state) {
        case STATE::PREPARING:
            if (UpdateCamera(dt)) SetState(STATE::WAIT_CAMERA);
            break;
        case STATE::WAIT_CAMERA:
            if (ticker < WAITING_TIMER) {
                ticker += dt;
                if (ticker >= WAITING_TIMER) SetState(STATE::CAMERA_BACK);
            }
            break;
        case STATE::CAMERA_BACK:
            if (UpdateCamera(dt))
                if (Game* g = game.Get()) g->StartGame();
            break;
        case STATE::CHASING: {
            Entity* body = display.Get();
            if (!body) break;
            // Only the body walks while the zombie's own entity stays put, so the body's local z
            // measures the walk. From 0, the default 13.75 at the default speed of 0.5 takes 27.5
            // s.
            body->transform().localPosition += Vector3{0, 0, 1} * speed * dt;
            FaceFlat(*body, targetPos);
            if (body->transform().localPosition.z >= distance) SetState(STATE::ATTACKING);
            break;
        }
        case STATE::PUKE_MOVING:
            if (ticker < PUKE_TIMER) {
                ticker = std::min(ticker + dt, PUKE_TIMER);
                PlacePukes();
                if (ticker >= PUKE_TIMER) {
                    if (Game* g = game.Get()) g->OnSoliderHitPuke();
                    SetState(STATE::WIN);
                }
            }
            break;
        default:
            break;
    }
}

// The pukes fly straight and at an even pace: at 0.25 s t is 0.5, the midpoint. The 2 is 1 /
// PUKE_TIMER and must change with it; UpdateGame clamps ticker, so t ends at 1.
void Zombie::PlacePukes() {
    const float t = 2.0f * ticker;
    for (size_t i = 0; i < pukes.size() && i < destinationList.size(); ++i)
        if (Entity* p = pukes[i].Get())
            p->transform().SetPosition(startPos + (destinationList[i] - startPos) * t);
}

void Zombie::Move(float offset) {
    Entity* body = display.Get();
    if (!body) return;
    const float x = body->transform().localPosition.x;
    // With x at 4.5, a limit of 4.75, MoveSpeed 0.5 and an offset of 2, the wanted step is 1 but
    // only 0.25 is left, so the body stops at the limit.
    const float step = std::min(std::max(-moveLimitRange - x, MoveSpeed * offset), moveLimitRange - x);
    if (step == 0) return;
    body->transform().localPosition.x += step;
}

bool Zombie::CheckHit(Vector3 p, float offset) const {
    if (state != STATE::CHASING) return false;
    const Vector3 body = BodyPosition();
    const float dx = body.x - p.x, dz = body.z - p.z;
    return std::sqrt(dx * dx + dz * dz) < hitRange + offset;
}

void Zombie::OnSpittingEvent() {
    // Only the spit of the attack launches the pukes.
    if (state == STATE::ATTACKING) SetState(STATE::PUKE_MOVING);
}

void Zombie::OnDeadEndEvent() {
    // The loss waits for the death animation to end.
    if (state == STATE::DEAD) SetLose();
}

}  // namespace BulletDodgeGame
