/*
 * Turns strokes drawn on the touch zone into zombies and runs the fight between them and the
 * soldier. A released stroke becomes a portal index in ProcessGesture, which takes a zombie from
 * the pool, queues it in activeZombies and wakes the soldier. The soldier's timer pops the front
 * of that queue, and a shot zombie plays its death, dissolves and goes back to the pool. A zombie
 * that gets within range attacks instead, and its bite moves the game to RESULT. Animation events,
 * not timers, report the bite and both kinds of death ending, so the handlers must be subscribed
 * in BeginGame and removed in EndGame.
 */
#include "games/PortalGlyph/PortalGlyphGame.h"

#include <charconv>
#include <cmath>

#include "audio/SoundSystem.h"
#include "engine/animation/Animator.h"
#include "engine/core/Application.h"
#include "engine/core/Entity.h"
#include "engine/core/Fields.h"
#include "engine/core/FileSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/device/DeviceServices.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/AssetFields.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/Text.h"
#include "gameplay/AnimationCatchers.h"
#include "gameplay/ParticleSystemLifeCheck.h"
#include "gestures/StrokeFeedback.h"
#include "sdk/UtilsSerialization.h"
#include "ui/ProgressBarCircular.h"

using PortalGlyphGame::Game;
using PortalGlyphGame::Portal;
using PortalGlyphGame::Solider;
using PortalGlyphGame::Zombie;

ZP_COMPONENT(PortalGlyphGame::Game, "PortalGlyphGame.Game") {
    type.Base<BaseGame::BaseGame>();
    type.Field("zombieTemplate", &Game::zombieTemplate);
    type.Field("solider", &Game::solider);
    type.Field("FXTemplate", &Game::FXTemplate);
    type.Field("trailObject", &Game::trailObject);
    type.Field("gestureSprites", &Game::gestureSprites);
    type.Field("TouchZone", &Game::TouchZone);
    type.Field("PortalsParent", &Game::PortalsParent);
    type.Field("strokeFeedback", &Game::strokeFeedback);
    type.Field("zombieSpeed", &Game::zombieSpeed);
    type.Method("OnPointerDown", &Game::OnPointerDown);
    type.Method("OnDrag", &Game::OnDrag);
    type.Method("OnPointerUp", &Game::OnPointerUp);
}

ZP_COMPONENT(PortalGlyphGame::GameItem, "PortalGlyphGame.GameItem") {
    type.Base<BaseGame::BaseGameItem>();
}

ZP_COMPONENT(PortalGlyphGame::Portal, "PortalGlyphGame.Portal") {
    type.Base<PortalGlyphGame::GameItem>();
    type.Field("progressBar", &Portal::progressBar);
    type.Field("gestureSR", &Portal::gestureSR);
    type.Field("signGroup", &Portal::signGroup);
    type.Field("pad", &Portal::pad);
    type.Field("rechargingAlpha", &Portal::rechargingAlpha);
    type.Field("rechargingPadScale", &Portal::rechargingPadScale);
}

// Awake looks up animator, gunShotFX and animationEventCatcher when they are unset. deadFX has no
// such lookup: left empty, the death just plays without it.
ZP_COMPONENT(PortalGlyphGame::Solider, "PortalGlyphGame.Solider") {
    type.Base<PortalGlyphGame::GameItem>();
    type.Field("animator", &Solider::animator);
    type.Field("gunShotFX", &Solider::gunShotFX);
    type.Field("deadFX", &Solider::deadFX);
    type.Field("shootTimer", &Solider::shootTimer);
    type.Field("animationEventCatcher", &Solider::animationEventCatcher);
}

ZP_COMPONENT(PortalGlyphGame::Zombie, "PortalGlyphGame.Zombie") {
    type.Base<PortalGlyphGame::GameItem>();
    type.Field("animator", &Zombie::animator);
    type.Field("display", &Zombie::display);
    type.Field("fxPoint", &Zombie::fxPoint);
    type.Field("meshRenderer", &Zombie::meshRenderer);
    type.Field("dissolveTexture", &Zombie::dissolveTexture);
    type.Field("animatorEventCatcher", &Zombie::animatorEventCatcher);
}

namespace {

void Haptic(engine::HapticPulse pulse) {
    engine::DeviceServices::Get().PlayHaptic(pulse);
}

// Does nothing when there is no sound system, so callers need no check of their own.
void RandomSFX(SoundIDs from, SoundIDs to) {
    if (SoundSystem* sound = SoundSystem::Instance()) sound->PlayRandomSFX(from, to);
}

// A template name read as a decimal integer; anything else (the empty name included) is 0.
int GestureValue(const std::string& name) {
    // The whole name has to be consumed: "7x" stops before the end and gives 0, which is also the
    // index of the first portal. A minus sign is accepted, so "-2" gives -2 and is left for
    // ProcessGesture to reject.
    int value = 0;
    const char* end = name.data() + name.size();
    auto [at, error] = std::from_chars(name.data(), end, value);
    return error == std::errc() && at == end && !name.empty() ? value : 0;
}

void FaceFlat(engine::Entity& entity, engine::Vector3 target) {
    const engine::Vector3 from = entity.transform().position();
    // With the target straight above, below or on the entity there is no horizontal direction to
    // face, so the rotation is kept.
    if (std::abs(target.x - from.x) + std::abs(target.z - from.z) < 1e-5f) return;
    // Aiming at the entity's own height turns it without tilting it up or down.
    entity.transform().LookAt({target.x, from.y, target.z});
}

float Length(engine::Vector3 v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

}  // namespace

void Game::OnDestroy() {
    zombiePool.reset();
    fxPool.reset();
    ::BaseGame::Game<Game, GameItem>::OnDestroy();
}

void Game::BeginGame(bool isRefresh) {
    ::BaseGame::Game<Game, GameItem>::BeginGame(isRefresh);
    // Each pool is made once and kept over later calls, so a restarted level reuses the entities
    // it already has.
    if (!zombiePool && zombieTemplate)
        zombiePool = std::make_unique<ObjectPool>(zombieTemplate.Get(), 4, &entity());
    if (!fxPool && FXTemplate) fxPool = std::make_unique<ObjectPool>(FXTemplate.Get(), 1, nullptr);
    SetState(STATE::PREPARING);
    zombiesSent = 0;
    // Cleared before LoadData, so that a load which finishes inside the call is not marked as
    // unfinished again afterwards.
    isGestureDataLoaded = false;
    LoadData();
    engine::Log::Info("[PortalGlyph] playing at " + std::to_string(engine::Time::time) + " s");
}

void Game::EndGame(bool isRefresh) {
    ::BaseGame::Game<Game, GameItem>::EndGame(isRefresh);
}

void Game::UpdateGame(float dt) {
    ::BaseGame::Game<Game, GameItem>::UpdateGame(dt);
}

void Game::SetState(STATE s) {
    // Entry actions run once per change. PREPARING moves straight on to PLAYING, so the state does
    // not rest there and the next BeginGame collects the portals afresh.
    if (s == state) return;
    state = s;
    if (s == STATE::PREPARING) {
        portals.clear();
        // The position in this list is the number a player has to draw: the portal found third, at
        // index 2, answers to "2". Reordering the portals under PortalsParent changes their
        // digits.
        if (PortalsParent)
            for (Portal* portal : PortalsParent->GetComponentsInChildren<Portal>(true))
                portals.push_back(portal);
        SetState(STATE::PLAYING);
    } else if (s == STATE::RESULT) {
        if (Solider* s2 = solider.Get()) s2->TriggerDead();
        // Only zombies that have not been shot are still queued, the biter among them. Those
        // already shot were popped by GetZombie, so their death animation is not replaced by the
        // winning one.
        while (!activeZombies.empty()) {
            Zombie* zombie = activeZombies.front().Get();
            activeZombies.pop_front();
            if (zombie) zombie->SetState(Zombie::STATE::WIN);
        }
    }
}

void Game::LoadData() {
    // The callback holds a reference that it resolves when it runs, so a load finishing after the
    // game has gone does nothing.
    stroke.LoadData(*this, [self = engine::Ref<Game>(this)] {
        if (Game* game = self.Get()) game->OnDataLoaded();
    });
}

void Game::OnDataLoaded() {
    isGestureDataLoaded = true;
}

// Every check that can fail comes before the portal is touched, so a stroke that sends nothing
// does not cost a recharge.
bool Game::ProcessGesture(const std::string& gestureName) {
    const int i = GestureValue(gestureName);
    // The bounds are tested before the list is indexed. A portal still recharging is refused in
    // the same way as a number with no portal.
    if (i < 0 || i >= static_cast<int>(portals.size()) || !portals[static_cast<size_t>(i)]->IsReady())
        return false;
    if (!zombiePool) return false;
    Portal* portal = portals[static_cast<size_t>(i)];
    engine::Entity* entity = zombiePool->Get();
    Zombie* zombie = entity ? entity->GetComponent<Zombie>() : nullptr;
    if (!zombie) return false;
    // Without a soldier the zombies walk to the world origin.
    const engine::Vector3 target =
        solider ? solider->entity().transform().position() : engine::Vector3(0, 0, 0);
    zombie->SetInfo(portal->entity().transform().position(), target, zombieSpeed, 1.0f);
    if (!entity->activeSelf()) entity->SetActive(true);
    AddObject(zombie);
    activeZombies.emplace_back(zombie);
    ++zombiesSent;
    portal->TriggerCountDown();
    // The soldier goes idle when the queue runs dry, with his timer at 0. Waking him here means
    // the first shot comes a full shootTimer after this zombie was sent, not at once.
    if (Solider* s = solider.Get(); s && !s->_start) s->StartGame();
    Haptic(engine::HapticPulse::ImpactLight);
    engine::Log::Info("[PortalGlyph] zombie out of portal " + std::to_string(i));
    return true;
}

::BaseGame::PlayReport Game::Report() const {
    ::BaseGame::PlayReport r = ::BaseGame::BaseGame::Report();
    if (state == STATE::RESULT) r.decided = r.won = true;
    // Zombies out weigh far more than zombies sent: 2 out after 5 sent gives 2.25. Twenty sent
    // count as much as one that is out.
    r.progress = static_cast<float>(activeZombies.size()) + 0.05f * static_cast<float>(zombiesSent);
    if (r.decided || state != STATE::PLAYING || !isGestureDataLoaded) return r;
    const double now = engine::Time::time;
    for (const Portal* portal : portals) {
        // A portal whose ticker stands at 0.4 is ready 0.6 s from now. The smallest of these times
        // is kept, and a negative nextMoment is taken as none found yet.
        const double ready = portal->IsReady() ? now : now + (Portal::COUNT_DOWN_TIMER - portal->ticker);
        if (r.nextMoment < 0 || ready < r.nextMoment) r.nextMoment = ready;
    }
    return r;
}

// Further bites change nothing, since SetState ignores a repeated RESULT; the check here only
// keeps them out of the log.
void Game::HitTarget() {
    if (state == STATE::PLAYING)
        engine::Log::Info("[PortalGlyph] a bite landed at " + std::to_string(engine::Time::time) + " s");
    SetState(STATE::RESULT);
}

// Taking the zombie off the queue as it is picked keeps it from being shot twice while it dies.
// References whose zombie no longer exists are dropped on the way.
Zombie* Game::GetZombie() {
    while (!activeZombies.empty()) {
        Zombie* zombie = activeZombies.front().Get();
        activeZombies.pop_front();
        if (zombie) return zombie;
    }
    return nullptr;
}

// EndGame drops the zombie's animation subscriptions before the entity goes to the pool, so its
// next BeginGame can subscribe again from a clean slate.
void Game::DeactiveZombie(Zombie* zombie) {
    if (!zombie) return;
    RemoveObject(zombie);
    zombie->EndGame();
    if (zombiePool) zombiePool->Deactive(&zombie->entity());
}

void Game::GenerateFXAt(engine::Vector3 position) {
    // The effect is handed back when it has finished playing, and only if the game and its pool
    // still exist by then.
    PlayPooledEffect(fxPool.get(), position, [self = engine::Ref<Game>(this)](engine::Entity* done) {
        if (Game* game = self.Get()) game->OnFXDonePlaying(done);
    });
}

void Game::OnFXDonePlaying(engine::Entity* fx) {
    if (fx && fxPool) fxPool->Deactive(fx);
}

void Game::OnPointerDown(const engine::PointerEventData& eventData) {
    if (state != STATE::PLAYING) return;
    stroke.feedback = strokeFeedback;
    stroke.Begin(TouchZone.Get(), eventData, trailObject.Get());
}

void Game::OnDrag(const engine::PointerEventData& eventData) {
    stroke.Extend(TouchZone.Get(), eventData, trailObject.Get());
}

void Game::OnPointerUp(const engine::PointerEventData& /*eventData*/) {
    // A release without an accepted press, such as one made outside PLAYING, is ignored.
    if (!stroke.down) return;
    const std::optional<std::string> name = stroke.End(trailObject.Get(), isGestureDataLoaded);
    if (!name) {
        engine::Log::Info("[PortalGlyph] stroke of " + std::to_string(stroke.points.size()) +
                          " points is too small to be a digit");
        return;
    }
    engine::Log::Info("[PortalGlyph] stroke of " + std::to_string(stroke.points.size()) + " points reads \"" +
                      *name + "\"");
    // What the portal went by is the name as a digit (an empty name counts as 0).
    const bool sent = ProcessGesture(*name);
    // A stroke that sent a zombie shows the portal's number, otherwise the name as it was read.
    stroke.ShowOutcome(sent, sent ? std::to_string(GestureValue(*name)) : *name);
}

void Portal::Awake() {
    // The scale set in the scene is remembered here, and ShowCharge multiplies that value rather
    // than the current one, so repeated recharges do not shrink the pad further and further.
    if (pad) padScale_ = pad->transform().localScale;
}

void Portal::BeginGame() {
    GameItem::BeginGame();
    _isReady = true;
    ticker = COUNT_DOWN_TIMER;
    if (progressBar) progressBar->SetProgress(1.0f);
    ShowCharge(1.0f);
}

void Portal::UpdateGame(float dt) {
    // A ready portal keeps its ticker at the full time, so nothing is redrawn until
    // TriggerCountDown sets it back to 0.
    if (_isReady || ticker >= COUNT_DOWN_TIMER) return;
    ticker += dt;
    if (ticker >= COUNT_DOWN_TIMER) {
        ticker = COUNT_DOWN_TIMER;
        _isReady = true;
    }
    if (progressBar) progressBar->SetProgress(ticker / COUNT_DOWN_TIMER);
    ShowCharge(_isReady ? 1.0f : ticker / COUNT_DOWN_TIMER);
}

void Portal::TriggerCountDown() {
    _isReady = false;
    ticker = 0.0f;
    if (progressBar) progressBar->SetProgress(0.0f);
    ShowCharge(0.0f);
}

void Portal::ShowCharge(float charge) {
    // Dim and small the whole time it cannot send; back at once when ready.
    const bool ready = charge >= 1.0f;
    if (signGroup) signGroup->alpha = ready ? 1.0f : rechargingAlpha;
    if (pad) {
        // With rechargingPadScale 0.45 the pad starts at 0.45, is at 0.45 + 0.55 * 0.8 * 0.5 =
        // 0.67 halfway and nears 0.89 at the end. The remaining jump to 1 makes the moment of
        // readiness visible. Height is left alone.
        const float s = ready ? 1.0f : rechargingPadScale + (1.0f - rechargingPadScale) * 0.8f * charge;
        pad->transform().localScale = {padScale_.x * s, padScale_.y, padScale_.z * s};
    }
}

void Solider::Awake() {
    if (!animator) animator = entity().GetComponent<engine::Animator>();
    if (!animationEventCatcher)
        animationEventCatcher = entity().GetComponentInChildren<SoliderAnimationCatcher>(true);
    if (!gunShotFX) gunShotFX = entity().GetComponentInChildren<engine::ParticleSystem>(true);
}

void Solider::BeginGame() {
    GameItem::BeginGame();
    _start = false;
    ticker = 0.0f;
    // The token doubles as the mark of being subscribed, so a second BeginGame without an EndGame
    // does not add the handler twice.
    if (SoliderAnimationCatcher* relay = animationEventCatcher.Get(); relay && !deadEndToken_) {
        deadEndToken_ = relay->DeadEndEvent.Add([self = engine::Ref<Solider>(this)] {
            if (Solider* soldier = self.Get()) soldier->OnDeadEndEvent();
        });
    }
}

void Solider::EndGame() {
    GameItem::EndGame();
    _start = false;
    if (SoliderAnimationCatcher* relay = animationEventCatcher.Get(); relay && deadEndToken_)
        relay->DeadEndEvent.Remove(deadEndToken_);
    deadEndToken_ = 0;
}

// Runs only while woken by StartGame. Time past shootTimer is dropped: at 1 s with steps of 0.3 s
// the shot falls on the fourth step, at 1.2 s, and the next count starts from 0. A shootTimer of 0
// or less never fires.
void Solider::UpdateGame(float dt) {
    if (!_start || _isDead) return;
    if (ticker < shootTimer) {
        ticker += dt;
        if (ticker >= shootTimer) {
            ticker = 0.0f;
            Shoot();
        }
    }
}

void Solider::Shoot() {
    Game* g = game.Get();
    Zombie* zombie = g && !_isDead ? g->GetZombie() : nullptr;
    if (!zombie) {
        // Nobody out: wait, timer at 0, for the next zombie.
        _start = false;
        ticker = 0.0f;
        return;
    }
    FaceFlat(entity(), zombie->entity().transform().position());
    Haptic(engine::HapticPulse::ImpactMedium);
    RandomSFX(SoundIDs::SFX_GUNSHOT_1, SoundIDs::SFX_GUNSHOT_2);
    if (animator) animator->SetTrigger("shoot");
    if (gunShotFX) gunShotFX->Play();
    // DEAD stops the walk at once, as UpdateGame moves a zombie only while CHASING. The body stays
    // until its death animation reports its end.
    zombie->SetState(Zombie::STATE::DEAD);
    g->GenerateFXAt(zombie->fxPoint ? zombie->fxPoint->transform().position()
                                    : zombie->entity().transform().position());
}

// Starts the death once and stops the shooting. The win itself waits for OnDeadEndEvent, so
// without that animation event the level is not declared won here.
void Solider::TriggerDead() {
    if (_isDead || dying_) return;
    dying_ = true;
    _start = false;
    if (deadFX) deadFX->Play();
    if (animator) animator->SetTrigger("die");
    RandomSFX(SoundIDs::SFX_HUMAN_PAIN_1, SoundIDs::SFX_HUMAN_PAIN_3);
}

void Solider::OnDeadEndEvent() {
    if (dying_) SetWin();
}

// References set in the scene are kept and only the empty ones are looked up. Without a separate
// display the zombie's own entity is turned towards the target.
void Zombie::Awake() {
    if (!animator) animator = entity().GetComponent<engine::Animator>();
    if (!display) display = &entity();
    if (!meshRenderer) meshRenderer = entity().GetComponentInChildren<engine::Renderer>(true);
    if (!fxPoint) fxPoint = entity().FindDeep("FxPoint");
    if (!animatorEventCatcher)
        animatorEventCatcher = entity().GetComponentInChildren<ZombieAnimationCatcher>(true);
}

void Zombie::BeginGame() {
    GameItem::BeginGame();
    // Fetched on the first start only; a zombie reused from the pool keeps working on the same
    // materials.
    if (materials.empty() && meshRenderer) materials = meshRenderer->materials();
    SetupMaterials();
    // Going through NONE makes the change to APPEAR take effect whatever state the previous life
    // ended in, as SetState ignores a repeated state.
    state = STATE::NONE;
    SetState(STATE::APPEAR);
    // Both handlers are added and removed together, so deadEndToken_ alone tells whether they are
    // in place.
    if (ZombieAnimationCatcher* relay = animatorEventCatcher.Get(); relay && !deadEndToken_) {
        engine::Ref<Zombie> self(this);
        deadEndToken_ = relay->DeadEndEvent.Add([self] {
            if (Zombie* zombie = self.Get()) zombie->OnDeadEndEvent();
        });
        attackHitToken_ = relay->AttackHitEvent.Add([self] {
            if (Zombie* zombie = self.Get()) zombie->OnAttackHitEvent();
        });
    }
    RandomSFX(SoundIDs::SFX_NEUTRAL_1, SoundIDs::SFX_NEUTRAL_3);
}

void Zombie::EndGame() {
    GameItem::EndGame();
    if (ZombieAnimationCatcher* relay = animatorEventCatcher.Get(); relay && deadEndToken_) {
        relay->DeadEndEvent.Remove(deadEndToken_);
        relay->AttackHitEvent.Remove(attackHitToken_);
    }
    deadEndToken_ = attackHitToken_ = 0;
}

void Zombie::SetupMaterials() {
    for (const auto& material : materials) {
        material->EnableKeyword("ENABLE_DISSOLVE");
        if (dissolveTexture) material->SetTexture("_DissolveTex", dissolveTexture);
        material->SetFloat("_Amount", 1.0f);
    }
}

void Zombie::SetDissolveAmount(float amount) {
    for (const auto& material : materials) material->SetFloat("_Amount", amount);
}

void Zombie::SetInfo(engine::Vector3 spawnPosition, engine::Vector3 target, float walkSpeed,
                     float attackRange) {
    targetPosition = target;
    // The position is set before FaceFlat, which works out the facing from where the entity
    // stands.
    entity().transform().SetPosition(spawnPosition);
    if (display) FaceFlat(*display, target);
    const engine::Vector3 d = target - spawnPosition;
    const float length = Length(d);
    // This is a velocity, not a unit vector: a target 3 across and 4 ahead at speed 2 gives (1.2,
    // 0, 1.6) per second. Spawning on the target gives zero instead of dividing by zero.
    direction = length > 1e-6f ? d / length * walkSpeed : engine::Vector3(0, 0, 0);
    range = attackRange;
    speed = walkSpeed;
}

void Zombie::SetState(STATE s) {
    if (s == state) return;
    state = s;
    switch (s) {
        case STATE::APPEAR:
            if (animator) animator->SetTrigger("idle");
            // Here ticker counts down from one second, while in DISAPPEAR it counts up from 0.
            ticker = 1.0f;
            break;
        case STATE::CHASING:
            if (animator) animator->SetTrigger("walk");
            break;
        case STATE::ATTACK:
            if (animator) animator->SetTrigger("attack");
            Haptic(engine::HapticPulse::ImpactHeavy);
            RandomSFX(SoundIDs::SFX_IMPACT_SQUISHY_1, SoundIDs::SFX_IMPACT_SQUISHY_3);
            RandomSFX(SoundIDs::SFX_ZOMBIE_ATTACK, SoundIDs::SFX_ZOMBIE_BRAINS_2);
            break;
        case STATE::DEAD:
            if (SoundSystem* sound = SoundSystem::Instance()) sound->PlaySFX(SoundIDs::SFX_HISS);
            if (animator) animator->SetTrigger("die");
            break;
        case STATE::WIN:
            if (animator) animator->SetTrigger("win");
            break;
        case STATE::DISAPPEAR:
            ticker = 0.0f;
            break;
        case STATE::NONE:
            break;
    }
}

void Zombie::UpdateGame(float dt) {
    switch (state) {
        case STATE::APPEAR:
            if (ticker > 0.0f) {
                ticker -= dt;
                if (ticker > 0.0f) {
                    // The amount falls with the time left: 1.5 at 0.75 s, 0.5 at 0.25 s, and
                    // exactly 0 once the chase begins.
                    SetDissolveAmount(2.0f * ticker);
                } else {
                    ticker = 0.0f;
                    SetState(STATE::CHASING);
                    SetDissolveAmount(0.0f);
                }
            }
            break;
        case STATE::CHASING: {
            engine::Transform& t = entity().transform();
            t.SetPosition(t.position() + direction * dt);
            // Measured after the move and with height included. A zombie sent from 5 away at speed
            // 1 with range 1 attacks after about 4 s, then stands still because ATTACK has no
            // update of its own.
            if (Length(targetPosition - t.position()) <= range) SetState(STATE::ATTACK);
            break;
        }
        case STATE::DISAPPEAR:
            if (ticker < DISSOLVE_TIMER) {
                ticker += dt;
                if (ticker >= DISSOLVE_TIMER) {
                    ticker = DISSOLVE_TIMER;
                    SetDissolveAmount(2.0f * ticker);
                    // The state is settled before the zombie is handed back, and the return keeps
                    // this update from touching it once it is in the pool. The amount ends at 2 *
                    // 0.5 = 1.
                    state = STATE::NONE;
                    if (Game* g = game.Get()) g->DeactiveZombie(this);
                    return;
                }
                SetDissolveAmount(2.0f * ticker);
            }
            break;
        default:
            break;
    }
}

void Zombie::OnDeadEndEvent() {
    // A repeated event must not set ticker back to 0 and start the dissolve over.
    if (state == STATE::DISAPPEAR) return;
    ticker = 0.0f;
    state = STATE::DISAPPEAR;
}

void Zombie::OnAttackHitEvent() {
    // A bite that lands after the zombie was shot (its attack clip still ending) does not count.
    if (state != STATE::ATTACK) return;
    if (Game* g = game.Get()) g->HitTarget();
}
