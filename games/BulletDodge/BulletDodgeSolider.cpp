// A soldier of the line: turns to the zombie, shoots on its timer (the ring over its head shows the reload)
// and dies when a puke lands on it.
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
#include "ui/ProgressBarCircular.h"

using BulletDodgeGame::Solider;

// Declared where the soldier reads it from the scene.
ZP_ENUM(BulletDodgeGame::BULLET_TYPE, "BulletDodge.BULLET_TYPE") {
    e.Value("BULLET", BulletDodgeGame::BULLET_TYPE::BULLET);
    e.Value("FIRE_BALL", BulletDodgeGame::BULLET_TYPE::FIRE_BALL);
}

ZP_COMPONENT(BulletDodgeGame::Solider, "BulletDodgeGame.Solider") {
    type.Base<BulletDodgeGame::GameItem>();
    type.Field("bulletSpeed", &Solider::bulletSpeed);
    type.Field("bulletType", &Solider::bulletType);
    type.Field("display", &Solider::display);
    type.Field("animator", &Solider::animator);
    type.Field("animationEventCatcher", &Solider::animationEventCatcher);
    type.Field("gunShotFX", &Solider::gunShotFX);
    type.Field("deadFX", &Solider::deadFX);
    type.Field("progressBar", &Solider::progressBar);
    type.Field("shootTimer", &Solider::shootTimer);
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

// A vector too short to have a direction gives +Z instead of a division by zero, so the result has
// length 1 either way. For example, (0, 0, -8) has length 8 and gives (0, 0, -1).
Vector3 Normalized(Vector3 v) {
    const float length = glm::length(v);
    return length > 1e-6f ? v / length : Vector3{0, 0, 1};
}

}  // namespace

// The token doubles as the subscribed flag: a second begin with no end in between finds it set and
// adds no second handler, which would call OnDeadEndEvent twice per fall. The handler holds a Ref
// and checks it, so an event raised after the soldier is gone does nothing.
void Solider::BeginGame() {
    GameItem::BeginGame();
    if (SoliderAnimationCatcher* relay = animationEventCatcher.Get(); relay && !deadEndToken_)
        deadEndToken_ = relay->DeadEndEvent.Add([self = Ref<Solider>(this)] {
            if (Solider* s = self.Get()) s->OnDeadEndEvent();
        });
    SetProgress(0);
    _start = false;
}

void Solider::EndGame() {
    GameItem::EndGame();
    if (SoliderAnimationCatcher* relay = animationEventCatcher.Get(); relay && deadEndToken_)
        relay->DeadEndEvent.Remove(deadEndToken_);
    // Cleared even when the relay is gone, or the next BeginGame would take the soldier for still
    // subscribed.
    deadEndToken_ = 0;
    _start = false;
}

Vector3 Solider::BodyPosition() const {
    return display ? display->transform().position() : transform().position();
}

void Solider::SetProgress(float p) {
    if (ProgressBarCircular* bar = progressBar.Get()) bar->SetProgress(p);
}

void Solider::PrepareGame() {
    if (Zombie* z = targetZombie.Get(); z && display) FaceFlat(*display, z->BodyPosition());
    Trigger(animator, "prepare");
}

void Solider::StartGame() {
    if (_start) return;
    Trigger(animator, "idle");
    _start = true;
}

void Solider::UpdateGame(float dt) {
    if (!_start) return;
    if (Zombie* z = targetZombie.Get(); z && display) FaceFlat(*display, z->BodyPosition());
    // The time past shootTimer is dropped after a shot, so the interval is a whole number of
    // steps: at 1/60 s a shootTimer of 0.99 fires on the 60th step. With ticker at 0, a shootTimer
    // of zero or less fails this test, so that soldier doesn't shoot and the division below isn't
    // reached.
    if (ticker < shootTimer) {
        ticker += dt;
        if (ticker >= shootTimer) {
            ticker = 0;
            SetProgress(0);
            Shoot();
        } else {
            SetProgress(ticker / shootTimer);
        }
    }
}

void Solider::Shoot() {
    Game* g = game.Get();
    // Without a game there is nowhere to put the bullet, so the soldier stops instead of trying
    // again after each reload.
    if (!g) {
        _start = false;
        return;
    }
    DeviceServices::Get().PlayHaptic(HapticPulse::ImpactMedium);
    RandomSFX(SoundIDs::SFX_GUNSHOT_1, SoundIDs::SFX_GUNSHOT_2);
    Trigger(animator, "shoot");
    if (ParticleSystem* fx = gunShotFX.Get()) fx->Play();
    // The bullet leaves from the muzzle effect, but its direction runs from body to body, so its
    // path is parallel to that line and shifted by the muzzle's offset. It aims at where the
    // zombie stands now, with no lead.
    const Vector3 from = gunShotFX ? gunShotFX->transform().position() : BodyPosition();
    const Zombie* z = targetZombie.Get();
    const Vector3 aim = z ? z->BodyPosition() - BodyPosition() : Vector3{0, 0, -1};
    g->SpawnBullet(from, Normalized(aim), bulletSpeed, bulletType);
}

void Solider::TriggerWin() {
    _start = false;
    Trigger(animator, "win");
}

void Solider::TriggerDead() {
    if (_isDead) return;
    // Stops the reload timer, so the soldier can't fire while it falls.
    _start = false;
    if (ParticleSystem* fx = deadFX.Get()) fx->Play();
    Trigger(animator, "die");
    DeviceServices::Get().PlayHaptic(HapticPulse::ImpactMedium);
    RandomSFX(SoundIDs::SFX_IMPACT_SQUISHY_1, SoundIDs::SFX_IMPACT_SQUISHY_3);
    RandomSFX(SoundIDs::SFX_HUMAN_PAIN_1, SoundIDs::SFX_HUMAN_PAIN_3);
}

void Solider::OnDeadEndEvent() {
    // The first soldier to finish falling decides; the game ignores the later ones.
    SetWin();
}

}  // namespace BulletDodgeGame
