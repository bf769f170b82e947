// The soldiers, the thrown weapon and the walking obstacle of GlyphStrike.
#include <cmath>

#include "audio/SoundSystem.h"
#include "engine/animation/Animator.h"
#include "engine/core/Entity.h"
#include "engine/core/Fields.h"
#include "engine/device/DeviceServices.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/AssetFields.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Text.h"
#include "gameplay/AnimationCatchers.h"
#include "games/GlyphStrike/GlyphStrikeGame.h"

using GlyphStrikeGame::Solider;
using GlyphStrikeGame::WeaponItem;

// Runs a soldier's life as a state machine and flies a thrown weapon to its target. SetInfo fixes
// the soldier's path, BeginGame starts it rising, and UpdateGame then carries it through walking
// to the attack, or through the dissolve after death. SetState holds the entry effects, while
// ticker is shared by the rising and dissolving phases. Both classes report back to Game: a
// soldier through HitTarget when it shoots, a weapon through OnWeaponHitObstacle when its flight
// time is up.
ZP_ENUM(GlyphStrikeGame::Solider::STATE, "GlyphStrike.SoliderState") {
    using S = GlyphStrikeGame::Solider::STATE;
    e.Value("NONE", S::NONE);
    e.Value("APPEAR", S::APPEAR);
    e.Value("CHASING", S::CHASING);
    e.Value("ATTACK", S::ATTACK);
    e.Value("DEAD", S::DEAD);
    e.Value("WIN", S::WIN);
    e.Value("DISAPPEAR", S::DISAPPEAR);
}

// Registers the part references and the lock-on colour; run values such as ticker, direction and
// range are left out because SetInfo and SetState fill them.
ZP_COMPONENT(GlyphStrikeGame::Solider, "GlyphStrikeGame.Solider") {
    type.Base<GlyphStrikeGame::GameItem>();
    type.Field("animator", &Solider::animator);
    type.Field("display", &Solider::display);
    type.Field("fxPoint", &Solider::fxPoint);
    type.Field("meshRenderer", &Solider::meshRenderer);
    type.Field("dissolveTexture", &Solider::dissolveTexture);
    type.Field("gunshotFX", &Solider::gunshotFX);
    type.Field("gestureSR", &Solider::gestureSR);
    type.Field("gestureText", &Solider::gestureText);
    type.Field("lockOnColor", &Solider::lockOnColor);
    type.Field("animatorEventCatcher", &Solider::animatorEventCatcher);
}

ZP_COMPONENT(GlyphStrikeGame::WeaponItem, "GlyphStrikeGame.WeaponItem") {
    type.Base<GlyphStrikeGame::GameItem>();
    type.Field("display", &WeaponItem::display);
}

namespace {

void Haptic(engine::HapticPulse pulse) {
    engine::DeviceServices::Get().PlayHaptic(pulse);
}

void RandomSFX(SoundIDs from, SoundIDs to) {
    if (SoundSystem* sound = SoundSystem::Instance()) sound->PlayRandomSFX(from, to);
}

// Turns an entity about the vertical axis only, so a character looking at something stays upright.
void FaceFlat(engine::Entity& entity, engine::Vector3 target) {
    const engine::Vector3 from = entity.transform().position();
    // With the target straight above or below, no horizontal direction exists to look along, so
    // the current facing is kept.
    if (std::abs(target.x - from.x) + std::abs(target.z - from.z) < 1e-5f) return;
    entity.transform().LookAt({target.x, from.y, target.z});
}

engine::Vector3 Normalized(engine::Vector3 v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A near-zero vector gives zero instead of a division by almost nothing, so a soldier placed
    // on its target gets no walking direction rather than invalid numbers.
    return length > 1e-6f ? v / length : engine::Vector3(0, 0, 0);
}

}  // namespace

// Parts not set in the scene are found on the character: its animator, body renderer, muzzle and hit point.
void Solider::Awake() {
    if (!animator) animator = entity().GetComponent<engine::Animator>();
    if (!animator) animator = entity().GetComponentInChildren<engine::Animator>(true);
    // Without a separate display, turning and hiding act on the soldier's whole entity.
    if (!display) display = &entity();
    if (!meshRenderer) meshRenderer = entity().GetComponentInChildren<engine::Renderer>(true);
    if (!gunshotFX) gunshotFX = entity().GetComponentInChildren<engine::ParticleSystem>(true);
    if (!fxPoint) fxPoint = entity().FindDeep("FxPoint");
    if (!animatorEventCatcher)
        animatorEventCatcher = entity().GetComponentInChildren<SoliderAnimationCatcher>(true);
}

void Solider::BeginGame() {
    GameItem::BeginGame();
    if (materials.empty() && meshRenderer) materials = meshRenderer->materials();
    SetupMaterials();
    SetState(STATE::APPEAR);
    // A nonzero token means already subscribed, so a repeated BeginGame without EndGame adds no
    // second handler. The handler holds a Ref and checks it before the call, in case the soldier
    // is gone when the event fires.
    if (SoliderAnimationCatcher* relay = animatorEventCatcher.Get(); relay && !deadEndToken_) {
        deadEndToken_ = relay->DeadEndEvent.Add([self = engine::Ref<Solider>(this)] {
            if (Solider* soldier = self.Get()) soldier->OnDeadEndEvent();
        });
    }
}

void Solider::EndGame() {
    GameItem::EndGame();
    if (SoliderAnimationCatcher* relay = animatorEventCatcher.Get(); relay && deadEndToken_)
        relay->DeadEndEvent.Remove(deadEndToken_);
    // Zero lets the next BeginGame subscribe again.
    deadEndToken_ = 0;
}

void Solider::SetupMaterials() {
    for (const auto& material : materials) {
        material->EnableKeyword("ENABLE_DISSOLVE");
        if (dissolveTexture) material->SetTexture("_DissolveTex", dissolveTexture);
        // 1 is the amount a finished dissolve ends on; rising then brings it down to 0.
        material->SetFloat("_Amount", 1.0f);
    }
}

void Solider::SetDissolveAmount(float amount) {
    for (const auto& material : materials) material->SetFloat("_Amount", amount);
}

void Solider::SetInfo(engine::Vector3 spawnPosition, engine::Vector3 target, float walkSpeed,
                      float attackRange) {
    targetPosition = target;
    entity().transform().SetPosition(spawnPosition);
    if (display) FaceFlat(*display, target);
    // The walking speed is folded into direction, so UpdateGame only multiplies by dt.
    direction = Normalized(target - spawnPosition) * walkSpeed;
    range = attackRange;
    speed = walkSpeed;
}

void Solider::SetGesture(const std::string& sprite, GESTURES gesture) {
    if (gestureText) {
        // The sign's own colour is saved once, before LockOn can overwrite it. Saving it on every
        // call would take the lock-on colour for the normal one when a soldier is given a new
        // digit.
        if (!signColorKept_) {
            signColor_ = gestureText->color;
            signColorKept_ = true;
        }
        gestureText->text = sprite;
        gestureText->color = signColor_;
    }
    _gesture = gesture;
}

void Solider::ShowSign(bool shown) {
    if (gestureSR) gestureSR->SetActive(shown);
}

void Solider::LockOn() {
    if (gestureText) gestureText->color = lockOnColor;
}

void Solider::SetState(STATE s) {
    // Entering the current state again does nothing, so its sounds, triggers and ticker reset
    // don't repeat.
    if (s == state) return;
    const STATE previous = state;
    // Stored before the switch so that code called from a case, such as HitTarget, already sees
    // the new state.
    state = s;
    switch (s) {
        case STATE::APPEAR:
            ShowSign(false);
            if (animator) animator->SetTrigger("idle");
            ticker = APPEAR_TIME;
            break;
        case STATE::CHASING:
            ShowSign(true);
            if (animator) animator->SetTrigger("walk");
            break;
        case STATE::ATTACK:
            if (animator) animator->SetTrigger("shoot");
            Haptic(engine::HapticPulse::ImpactHeavy);
            RandomSFX(SoundIDs::SFX_GUNSHOT_1, SoundIDs::SFX_GUNSHOT_2);
            if (gunshotFX) gunshotFX->Play();
            if (Game* g = game.Get()) g->HitTarget();
            break;
        case STATE::DEAD:
            RandomSFX(SoundIDs::SFX_HUMAN_PAIN_1, SoundIDs::SFX_HUMAN_PAIN_3);
            ShowSign(false);
            if (animator) animator->SetTrigger("die");
            break;
        case STATE::WIN:
            // The shooter keeps its pose.
            if (previous != STATE::ATTACK && animator) animator->SetTrigger("win");
            break;
        case STATE::DISAPPEAR:
            ticker = 0.0f;
            break;
        case STATE::NONE:
            break;
    }
}

void Solider::UpdateGame(float dt) {
    switch (state) {
        case STATE::APPEAR:
            if (ticker > 0.0f) {
                ticker -= dt;
                if (ticker <= 0.0f) {
                    // Clamped before the amount is written below, so the last rising frame sets
                    // exactly 0 even when dt overshoots.
                    ticker = 0.0f;
                    SetState(STATE::CHASING);
                }
                SetDissolveAmount(2.0f * ticker);
            }
            break;
        case STATE::CHASING: {
            engine::Transform& t = entity().transform();
            t.SetPosition(t.position() + direction * dt);
            const engine::Vector3 d = targetPosition - t.position();
            // Checked after the move, in the same frame. From 10 units away at speed 1 with range
            // 2, the attack starts after about 8 seconds of walking.
            if (std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) <= range) SetState(STATE::ATTACK);
            break;
        }
        case STATE::DISAPPEAR:
            if (ticker < DISSOLVE_TIMER) {
                ticker += dt;
                if (ticker >= DISSOLVE_TIMER) {
                    // The clamp makes the final amount exactly 1: a ticker of 0.49 plus a 0.02
                    // frame gives 0.51, cut to 0.5, then doubled.
                    ticker = DISSOLVE_TIMER;
                    state = STATE::NONE;
                    if (display) display->SetActive(false);
                }
                SetDissolveAmount(2.0f * ticker);
            }
            break;
        default:
            break;
    }
}

void Solider::OnDeadEndEvent() {
    // A repeated event during the dissolve must not rewind the ticker.
    if (state == STATE::DISAPPEAR) return;
    ticker = 0.0f;
    state = STATE::DISAPPEAR;
}

void WeaponItem::SetTarget(Solider* t) {
    if (display && t) FaceFlat(*display, t->entity().transform().position());
    target = t;
    // The flight starts from wherever the weapon stands now, so it has to be placed before this
    // call.
    startPosition = entity().transform().position();
    ticker = 0.0f;
}

void WeaponItem::UpdateGame(float dt) {
    // ticker starts out equal to FLYING_TIME, so a weapon stays idle until SetTarget zeroes it.
    // The same test keeps a finished flight from reporting its hit twice.
    if (ticker >= FLYING_TIME) return;
    ticker += dt;
    Solider* aim = target.Get();
    if (ticker >= FLYING_TIME) {
        // The hit depends on time, not distance, and aim is null here if the target no longer
        // exists.
        if (Game* g = game.Get()) g->OnWeaponHitObstacle(aim, this);
        return;
    }
    // Without a target the weapon stays in place, but its ticker keeps running, so the game still
    // gets its callback.
    if (!aim) return;
    // Read again each frame so the weapon follows a soldier that is still walking.
    const engine::Vector3 end = aim->entity().transform().position();
    // Maps the 0.5 second flight to 0..1: at 0.25 seconds t is 0.5, halfway. The factor is 1 /
    // FLYING_TIME, so the two must change together.
    const float t = 2.0f * ticker;
    entity().transform().SetPosition(startPosition + (end - startPosition) * t);
}
