/*
 * Turns a row of humans into zombies: the player pulls back to aim a spit, and a human that is hit
 * can spit on the next one. A drag fills pInfo, a release starts the spit animation, and the
 * animation's event launches a pooled Puke along that arc. A slime that touches a Character turns
 * it, and the character's own animation event then sends a spit to nextTarget. Both kinds of hit
 * meet in Character::HitCharacter, which reports to Game for the count and the win. BeginGame has
 * to come first, as it fills the pools, the dot materials and the list of characters.
 */
#include "games/SpitChain/SpitChainGame.h"

#include <cmath>
#include <numbers>

#include "audio/SoundIDs.h"
#include "audio/SoundSystem.h"
#include "engine/animation/Animator.h"
#include "engine/core/Fields.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/device/DeviceServices.h"
#include "engine/physics/Collider.h"
#include "engine/render/AssetFields.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/ui/PointerEventData.h"
#include "gameplay/AnimationCatchers.h"
#include "gameplay/CharacterModel.h"
#include "gameplay/ParticleSystemLifeCheck.h"
#include "ui/GeneralHUD.h"
#include "ui/UIManager.h"

ZP_COMPONENT(SpitChainGame::Game, "SpitChainGame.Game") {
    using G = SpitChainGame::Game;
    type.Base<BaseGame::BaseGame>();
    type.Field("charactersParent", &G::charactersParent);
    type.Field("startToxicTransform", &G::startToxicTransform);
    type.Field("pointMaterial", &G::pointMaterial);
    type.Field("deadFX", &G::deadFX);
    type.Field("pukeTemplate", &G::pukeTemplate);
    type.Field("zombieAnimator", &G::zombieAnimator);
    type.Field("zombieEventCatcher", &G::zombieEventCatcher);
    type.Field("mainCamera", &G::mainCamera);
    type.Field("maxCamPos", &G::maxCamPos);
    type.Field("targetCircle", &G::targetCircle);
    type.Field("controller", &G::controller);
    type.Field("choosenChar", &G::choosenChar);
    type.Field("MAX_POINTS", &G::MAX_POINTS);
    type.Field("MAX_SPEED", &G::MAX_SPEED);
    type.Method("OnPointerDown", &G::OnPointerDown);
    type.Method("OnPointerEnter", &G::OnPointerEnter);
    type.Method("OnDrag", &G::OnDrag);
    type.Method("OnPointerUp", &G::OnPointerUp);
    type.Method("OnPointerExit", &G::OnPointerExit);
}

ZP_COMPONENT(SpitChainGame::Character, "SpitChainGame.Character") {
    using C = SpitChainGame::Character;
    type.Base<SpitChainGame::GameItem>();
    type.Field("variantModels", &C::variantModels);
    type.Field("animatorController", &C::animatorController);
    type.Field("display", &C::display);
    type.Field("pukeTemplate", &C::pukeTemplate);
    type.Field("spittingPoint", &C::spittingPoint);
    type.Field("deadFXPoint", &C::deadFXPoint);
    type.Field("nextTarget", &C::nextTarget);
}

ZP_COMPONENT(SpitChainGame::Obstacle, "SpitChainGame.Obstacle") {
    type.Base<SpitChainGame::GameItem>();
}

ZP_COMPONENT(SpitChainGame::Puke, "SpitChainGame.Puke") {
    type.Base<SpitChainGame::GameItem>();
    type.Field("speed", &SpitChainGame::Puke::speed);
}

namespace SpitChainGame {

using namespace engine;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The fourth column of a column-major matrix holds the offset, so replacing it in an identity
// matrix gives a pure move.
Matrix4 Translation(Vector3 p) {
    Matrix4 m(1.0f);
    m[3] = Vector4(p, 1.0f);
    return m;
}

}  // namespace

// The arc relative to the launch point, in the plane z = 0. With speed 2, angle 0 and gravity 10,
// t = 1 gives (2, -5, 0). The aim dots and the flying slime both use this formula, so the preview
// matches the flight.
Vector3 FakePhysicInfo::GetPosition(float t) const {
    return {speed * std::cos(angle) * t, speed * std::sin(angle) * t - 0.5f * gravity * t * t, 0};
}

// Direction of a pull in radians, counted counterclockwise from +x. The atan calls work on
// positive ratios, and each quadrant adds its own offset: (1, 1) gives pi/4, (-1, 1) gives 3pi/4,
// (-1, -1) gives 5pi/4 and (1, -1) gives 7pi/4.
float PullAngle(Vector3 d) {
    const float x = d.x, y = d.y;
    if (x > 0 && y > 0) return std::atan(y / x);
    if (x < 0 && y > 0) return kPi - std::atan(y / std::fabs(x));
    if (x < 0 && y < 0) return 3 * kPi / 2 - std::atan(std::fabs(x) / std::fabs(y));
    if (x > 0 && y < 0) return 2 * kPi - std::atan(std::fabs(y) / x);
    return 0;
}

// ---- Game ----

void Game::BeginGame(bool isRefresh) {
    ::BaseGame::Game<Game, GameItem>::BeginGame(isRefresh);
    Entity* self = &entity();
    if (Entity* templ = pukeTemplate.Get())
        slimePool.emplace(templ, 3, self);
    else
        Log::Error("SpitChain: the level has no slime template");

    // Both variants are copies, so fading one and reddening the other leaves the level's own
    // material as it is. With no material they stay unset, and DrawDots then draws nothing.
    if (pointMaterial) {
        lastPointMaterial = std::make_shared<Material>(*pointMaterial);
        Color c = pointMaterial->GetColor("_Color");
        c.a = 0.5f;
        lastPointMaterial->SetColor("_Color", c);
        redPointMaterial = std::make_shared<Material>(*pointMaterial);
        redPointMaterial->SetColor("_Color", Color{1, 0, 0, 1});
    } else {
        Log::Error("SpitChain: the level has no aim-dot material");
    }

    // Read once here: moving the start transform later does not move the shots or the dots until
    // the next begin.
    if (Entity* start = startToxicTransform.Get()) startPoint = start->transform().position();
    characters.clear();
    if (Entity* parent = charactersParent.Get())
        for (Character* c : parent->GetComponentsInChildren<Character>()) characters.emplace_back(c);
    if (Entity* cam = mainCamera.Get()) defaultCamPos = cam->transform().position();

    // The handler holds a Ref and not a bare pointer, so an event that comes after the game is
    // gone finds null. The token is kept because EndGame needs it to unsubscribe.
    if (auto* catcher = zombieEventCatcher.Get()) {
        auto me = Ref<Game>(this);
        spittingToken_ = catcher->SpittingEvent.Add([me] {
            if (Game* g = me.Get()) g->OnSpittingEvent();
        });
        subscribed_ = true;
    }

    pInfo.UpdateInfo(0, 0, 0);
    if (Entity* fx = deadFX.Get()) fxPool.emplace(fx, 1, self);
    if (SoundSystem* sound = SoundSystem::Instance())
        sound->PlayRandomSFX(SoundIDs::SFX_NEUTRAL_1, SoundIDs::SFX_NEUTRAL_3);

    // Has to be set before the HUD is asked for: OnHUDLoaded reads it, possibly before the request
    // returns.
    MaxTarget = static_cast<int>(characters.size());
    InitMesh();

    hud = nullptr;
    if (UIManager* manager = UIManager::Instance()) {
        auto loaded = [me = Ref<Game>(this)](UIView* view) {
            if (Game* g = me.Get()) g->OnHUDLoaded(view);
        };
        // A replay takes the HUD that is already on top, because EndGame(true) does not pop it.
        // Pushing here as well would stack a second one.
        if (isRefresh)
            manager->GetTopView(UILayer::FOREGROUND, loaded);
        else
            manager->PushView("UI/HUD/General", UILayer::FOREGROUND, loaded);
    }
    Log::Info(std::string(isRefresh ? "SpitChain begins again" : "SpitChain begins") + " with " +
              std::to_string(MaxTarget) + " humans at frame " + std::to_string(Time::frameCount));
}

// A view of another type is ignored and hud stays null; NextTarget then simply skips the display
// while the game still counts.
void Game::OnHUDLoaded(UIView* view) {
    auto* general = dynamic_cast<GeneralHUD*>(view);
    if (!general) return;
    hud = general;
    general->Reset();
    general->SetTarget(MaxTarget);
}

void Game::EndGame(bool isRefresh) {
    ::BaseGame::Game<Game, GameItem>::EndGame(isRefresh);
    // The flag makes a second end harmless and keeps an unset token from being passed to Remove.
    if (subscribed_) {
        if (auto* catcher = zombieEventCatcher.Get()) catcher->SpittingEvent.Remove(spittingToken_);
        subscribed_ = false;
    }
    hud = nullptr;
    if (UIManager* manager = UIManager::Instance(); manager && !isRefresh)
        manager->PopView(UILayer::FOREGROUND);
}

::BaseGame::PlayReport Game::Report() const {
    ::BaseGame::PlayReport r = ::BaseGame::BaseGame::Report();
    // Measures how near the try is to a win. A negative closest means that no slime in flight has
    // a living human to be measured against.
    bool flying = false;
    float closest = -1;
    for (GameItem* item : gameItems) {
        auto* puke = dynamic_cast<Puke*>(item);
        // An inactive slime has gone back to the pool, so it is not in flight.
        if (!puke || !puke->entity().activeInHierarchy()) continue;
        flying = true;
        const Vector3 p = puke->transform().position();
        for (const Ref<Character>& ref : characters)
            if (const Character* c = ref.Get(); c && !c->IsDead()) {
                const Vector3 q =
                    c->deadFXPoint ? c->deadFXPoint->transform().position() : c->transform().position();
                const float d = glm::length(p - q);
                if (closest < 0 || d < closest) closest = d;
            }
    }
    // A turned human whose next one is still alive has a spit to come, so the outcome of the last
    // shot is not known yet.
    bool chainPending = false;
    for (const Ref<Character>& ref : characters)
        if (const Character* c = ref.Get(); c && c->IsDead())
            if (const Character* next = c->nextTarget.Get(); next && !next->IsDead()) chainPending = true;
    // Whole points are humans turned, and the nearest slime adds a fraction: 2 turned and a slime
    // 1 unit from a living human give 2 + 1/2 = 2.5. The fraction is at most 1, so a near miss
    // does not outrank a further hit.
    r.progress = static_cast<float>(target) + (closest >= 0 ? 1.0f / (1.0f + closest) : 0.0f);
    // A new shot makes sense now: nothing flies, no chain is running, and the state is PLAYING.
    // START_SPIT is left out because its slime has yet to be launched.
    if (!r.decided && state == STATE::PLAYING && !flying && !chainPending) r.nextMoment = engine::Time::time;
    return r;
}

void Game::Cleanup() {
    ::BaseGame::Game<Game, GameItem>::Cleanup();
    if (slimePool) slimePool->CleanUpObjects();
}

void Game::UpdateGame(float dt) {
    ::BaseGame::Game<Game, GameItem>::UpdateGame(dt);
    // A win inside the item walk ends the game at once.
    if (HasEnd()) return;
    // timeOffset serves three phases in turn: the wait in PREPARE, the camera's progress in INTRO
    // and the phase of the aim dots in PLAYING.
    switch (state) {
        case STATE::PREPARE:
            if (timeOffset < 1) {
                timeOffset += dt;
                if (timeOffset >= 1.0f) SetState(STATE::INTRO);
            }
            break;
        case STATE::INTRO: {
            if (timeOffset < 1) {
                timeOffset += dt;
                if (timeOffset >= 1.0f) {
                    // Without the clamp the camera would stop short: a last step to 1.1 would give
                    // k = 2.2 - 1.21 = 0.99. The state changes here, but this frame still makes
                    // the final camera move below.
                    timeOffset = 1.0f;
                    state = STATE::PLAYING;
                    pInfo.UpdateInfo(GRAVITY, 0, 0);
                }
            }
            const float t = timeOffset;
            // Eases out: t = 0.5 is already 0.75 of the way, and the speed falls to zero at t = 1.
            const float k = 2 * t - t * t;
            if (Entity* cam = mainCamera.Get())
                cam->transform().SetPosition(startCameraPos + (destCamPos - startCameraPos) * k);
            break;
        }
        case STATE::PLAYING:
            if (isTouchDown) RenderPath(dt);
            RenderLastPath();
            break;
        // Waits for the animation's event. The pointer handlers require PLAYING, so the aim cannot
        // change and no second shot can start before OnSpittingEvent.
        case STATE::START_SPIT:
            break;
    }
}

void Game::SetState(STATE s) {
    if (s == state) return;
    state = s;
    if (s == STATE::INTRO) {
        // The camera's start is taken at the moment of the change, so the move begins wherever the
        // camera stands. Without maxCamPos both ends are equal and it stays put.
        if (Entity* cam = mainCamera.Get()) startCameraPos = cam->transform().position();
        destCamPos = maxCamPos ? maxCamPos->transform().position() : startCameraPos;
        timeOffset = 0;
    } else if (s == STATE::PLAYING) {
        pInfo.UpdateInfo(GRAVITY, 0, 0);
    }
}

// Ids above 0 belong to further fingers; letting them through would move or release the first
// finger's aim.
bool Game::FirstFinger(const PointerEventData& data) {
    return data.pointerId <= 0;
}

void Game::OnPointerDown(const PointerEventData& data) {
    if (state != STATE::PLAYING || !TakesInput() || !FirstFinger(data)) return;
    isTouchDown = true;
    startTouchPos = data.pointerPressRaycast.worldPosition;
    if (Animator* a = zombieAnimator.Get()) {
        // The wind-up is entered and then frozen at speed 0, because OnDrag sets its pose from the
        // length of the pull. OnPointerUp has to restore the speed.
        a->SetTrigger("holdSpit");
        a->speed = 0;
    }
}

// startTouchPos is left alone, so a finger that slid out and came back continues the same pull.
void Game::OnPointerEnter(const PointerEventData& data) {
    if (state != STATE::PLAYING || !TakesInput() || !FirstFinger(data)) return;
    isTouchDown = true;
}

// Leaving the area pauses the aim and hides its dots but keeps pInfo. OnPointerUp does not look at
// isTouchDown, so a release outside can still fire.
void Game::OnPointerExit(const PointerEventData& data) {
    if (state != STATE::PLAYING || !TakesInput() || !FirstFinger(data)) return;
    isTouchDown = false;
}

void Game::OnDrag(const PointerEventData& data) {
    if (state != STATE::PLAYING || !TakesInput() || !FirstFinger(data) || !isTouchDown) return;
    // Pulling back aims forward.
    const Vector3 pull = startTouchPos - data.pointerCurrentRaycast.worldPosition;
    // Press at (2, 2) and drag to (-1, -2): the pull is (3, 4), its length 5 and its angle about
    // 0.93. If MaxPull allows 5, the launch speed is 5 / 3, about 1.67. A longer pull is cut to
    // MaxPull but keeps its direction.
    const float maxPull = MaxPull();
    const float pullLength = glm::length(pull);
    const float length = std::min(pullLength, maxPull);
    // A pull of zero length has no direction, and dividing by it would give NaN.
    const float angle = pullLength > 0 ? PullAngle(pull / pullLength) : 0.0f;
    if (Animator* a = zombieAnimator.Get(); a && maxPull > 0) {
        // The pull's share of its maximum picks the moment in the clip, so half a pull shows the
        // wind-up half done.
        a->Play("HoldSpit", 0, length / maxPull);
        // The pose is set: a press's trigger still pending would restart the wind-up from its first frame.
        a->ResetTrigger("holdSpit");
    }
    pInfo.UpdateInfo(GRAVITY, length / 3, angle);
}

void Game::OnPointerUp(const PointerEventData& data) {
    // TakesInput is not tested here but further down: a release after the win still has to clear
    // isTouchDown and unfreeze the animator.
    if (state != STATE::PLAYING || !FirstFinger(data)) return;
    isTouchDown = false;
    Animator* a = zombieAnimator.Get();
    if (a) {
        a->speed = 1;
        // A press and release in one frame: the wind-up must not cut the spit (and its launch event) short.
        a->ResetTrigger("holdSpit");
    }
    // A drag held over the win lets go without a shot.
    if (!TakesInput() || !pInfo.CanRenderPath(MIN_ANGLE, MAX_ANGLE)) {
        if (a) a->SetTrigger("idle");
        return;
    }
    if (SoundSystem* sound = SoundSystem::Instance())
        sound->PlayRandomSFX(SoundIDs::SFX_PUKE_1, SoundIDs::SFX_PUKE_2);
    if (a) a->SetTrigger("spit");
    // Kept for RenderLastPath, since pInfo is reset once the slime has left. pInfo itself must
    // stay as it is until then, because GeneratePuke launches with it.
    lastPInfo = pInfo;
    SetState(STATE::START_SPIT);
}

// The launch comes first because it reads pInfo, which the reset below clears for the next aim.
void Game::OnSpittingEvent() {
    GeneratePuke();
    if (state != STATE::PLAYING) {
        state = STATE::PLAYING;
        pInfo.UpdateInfo(GRAVITY, 0, 0);
    }
}

void Game::GeneratePuke() {
    if (!slimePool) return;
    Entity* slime = slimePool->Get();
    Puke* puke = slime ? slime->GetComponent<Puke>() : nullptr;
    if (!puke) {
        Log::Error("SpitChain: the slime template has no Puke");
        return;
    }
    // Placed before it is activated, so a reused slime does not show up or touch anything where
    // its last flight ended.
    puke->SetInfo(startPoint, pInfo);
    slime->SetActive(true);
    AddObject(puke);
}

// The common end of a player's slime, whether it hit a human, hit an obstacle or fell too low. It
// goes back to the pool and is not destroyed.
void Game::OnPukeEnd(Entity* slime) {
    if (slime && slimePool) slimePool->Deactive(slime);
}

// Runs once for a human in a try, because Character::HitCharacter stops on isDead. With 3 humans
// the third call brings target to 3 and wins, whether a slime or a chain turned them.
void Game::HitCharacter() {
    DeviceServices::Get().PlayHaptic(HapticPulse::ImpactMedium);
    if (SoundSystem* sound = SoundSystem::Instance()) {
        sound->PlayRandomSFX(SoundIDs::SFX_IMPACT_SQUISHY_1, SoundIDs::SFX_IMPACT_SQUISHY_3);
        sound->PlayRandomSFX(SoundIDs::SFX_HUMAN_PAIN_1, SoundIDs::SFX_HUMAN_PAIN_3);
    }
    target += 1;
    Log::Info("SpitChain: human turned " + std::to_string(target) + "/" + std::to_string(MaxTarget));
    if (target >= MaxTarget) SetWin();
    NextTarget();
}

void Game::NextTarget() {
    if (GeneralHUD* h = hud.Get()) h->NextTarget();
}

void Game::GenerateDeadFXAt(Vector3 position) {
    if (!fxPool) return;
    Entity* fx = fxPool->Get();
    if (!fx) return;
    fx->transform().SetPosition(position);
    auto* life = fx->GetComponent<ParticleSystemLifeCheck>();
    // The callback returns the effect to the pool when its particles stop. It is set before Play
    // so that even a very short effect finds it.
    if (life)
        life->ItemStoppedCallback = [me = Ref<Game>(this)](Entity* e) {
            if (Game* g = me.Get()) g->OnFXStop(e);
        };
    fx->SetActive(true);
    if (life) life->Play();
}

void Game::OnFXStop(Entity* fx) {
    if (fx && fxPool) fxPool->Deactive(fx);
}

void Game::InitMesh() {
    // A replay keeps the mesh, as its size does not change.
    if (mesh) return;
    mesh = std::make_shared<Mesh>();
    mesh->name = "AimDot";
    const float s = MESH_SIZE;
    // A square centred on the origin with sides of 2 * MESH_SIZE. Both triangles below wind the
    // same way, in line with the normals toward -z; reversing one would turn that half to face
    // away.
    mesh->SetVertices({{-s, -s, 0}, {s, -s, 0}, {-s, s, 0}, {s, s, 0}});
    mesh->SetTriangles({0, 2, 1, 2, 3, 1});
    mesh->SetNormals({{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}});
    mesh->SetUVs({{0, 0}, {1, 0}, {0, 1}, {1, 1}});
    mesh->RecalculateBounds();
}

// Dots sit one unit of path time apart: phase 0.25 puts them at 0.25, 1.25, 2.25 and so on. They
// spread out where the arc is fast and crowd together where it is slow.
void Game::DrawDots(const FakePhysicInfo& info, float phase, const std::shared_ptr<Material>& material) {
    if (!mesh || !material) return;
    for (int i = 0; i < MAX_POINTS; ++i)
        Graphics::DrawMesh(mesh, Translation(startPoint + info.GetPosition(phase + static_cast<float>(i))),
                           material, 0);
}

void Game::RenderPath(float dt) {
    if (!pInfo.HasSpeed()) return;
    // OnPointerUp makes the same test, so red dots tell the player that letting go now will not
    // shoot.
    const auto& material = pInfo.CanRenderPath(MIN_ANGLE, MAX_ANGLE) ? pointMaterial : redPointMaterial;
    // Wrapping at 1 is seamless: at phase 1 each dot would stand where its successor stood at
    // phase 0, so the row seems to flow along the arc. fmod keeps the sign of its input, hence the
    // correction below: -0.25 becomes 0.75.
    timeOffset = std::fmod(timeOffset + dt, 1.0f);
    if (timeOffset < 0) timeOffset += 1.0f;
    DrawDots(pInfo, timeOffset, material);
}

// Phase 0 keeps these dots still, which sets the last shot apart from the moving aim. Before the
// first shot there is no speed and nothing is drawn.
void Game::RenderLastPath() {
    if (!lastPInfo.HasSpeed() || !lastPInfo.CanRenderPath(MIN_ANGLE, MAX_ANGLE)) return;
    DrawDots(lastPInfo, 0, lastPointMaterial);
}

// ---- Character ----

void Character::BeginGame() {
    GameItem::BeginGame();
    // Has to precede the subscription, because it finds the catcher inside the look it creates.
    Initialize();
    // A second begin without an end must not subscribe again, or one animation event would call
    // GeneratePuke twice.
    if (!subscribed_)
        if (auto* relay = catcher.Get()) {
            spittingToken_ = relay->SpittingEvent.Add([me = Ref<Character>(this)] {
                if (Character* c = me.Get()) c->GeneratePuke();
            });
            subscribed_ = true;
        }
    isDead = false;
    slimeLayer = Layers::NameToLayer("Bullet");
}

void Character::EndGame() {
    if (subscribed_) {
        if (auto* relay = catcher.Get()) relay->SpittingEvent.Remove(spittingToken_);
        subscribed_ = false;
    }
}

void Character::Initialize() {
    // Once: a second begin (the item added again) keeps the look it has.
    if (initialized_) return;
    initialized_ = true;
    // Without a look no catcher or animator is found. A slime can still turn this human, but no
    // animation event makes it spit, so the chain stops here.
    if (variantModels.empty() || !display) {
        Log::Warning("SpitChain: character " + entity().name() + " has no look");
        return;
    }
    Entity* templ =
        variantModels[static_cast<size_t>(Random::Range(0, static_cast<int>(variantModels.size())))].Get();
    if (!templ) return;
    Entity* look = Entity::Instantiate(*templ, display.Get());
    // The template's local pose is copied again so that the look sits under display with exactly
    // that offset, turn and scale.
    look->transform().localPosition = templ->transform().localPosition;
    look->transform().localRotation = templ->transform().localRotation;
    look->transform().localScale = templ->transform().localScale;
    animator = look->GetComponentInChildren<Animator>(true);
    if (animator && animatorController) animator->SetController(animatorController);
    catcher = look->GetComponentInChildren<HumanAnimationCatcher>(true);
    characterHandler = look->GetComponentInChildren<CharacterModel>(true);
}

void Character::OnTriggerEnter(Collider* other) {
    // A turned human no longer stops slimes; they fly on to whoever stands behind.
    if (isDead || !other) return;
    Entity& slime = other->entity();
    if (slime.layer != slimeLayer) return;
    // Only the player's slimes are pooled; anything else on the layer just passes.
    if (!slime.GetComponent<Puke>()) return;
    HitCharacter();
    if (Game* g = game.Get()) g->OnPukeEnd(&slime);
}

// Reached from a player's slime or from the previous human's spit. isDead is set before anything
// else, so a human hit by both counts once, and a chain that loops back ends.
void Character::HitCharacter() {
    if (isDead) return;
    isDead = true;
    if (auto* model = characterHandler.Get()) model->SwitchToZombie();
    if (Game* g = game.Get()) {
        g->GenerateDeadFXAt(deadFXPoint ? deadFXPoint->transform().position() : transform().position());
        g->HitCharacter();
    }
    Character* next = nextTarget.Get();
    // In a chain A, B, C a hit on A plays "spit", and its event sends the slime to B. C has no
    // next and plays "infect", as does a human whose next one has already turned.
    if (Animator* a = animator.Get()) a->SetTrigger(!next || next->IsDead() ? "infect" : "spit");
}

void Character::GeneratePuke() {
    // One spit at a time: further events are ignored until UpdateGame has delivered this one and
    // cleared puke.
    if (puke || !pukeTemplate) return;
    Entity* spit = Entity::Instantiate(*pukeTemplate, &entity());
    if (Entity* mouth = spittingPoint.Get()) spit->transform().SetPosition(mouth->transform().position());
    spit->SetActive(true);
    puke = spit;
    ticker = 0;
}

// Carries the spit to the next human by time alone; no collision is needed for it to arrive.
void Character::UpdateGame(float dt) {
    Entity* spit = puke.Get();
    Character* next = nextTarget.Get();
    if (!spit || !next || ticker >= PUKE_TIMER) return;
    ticker += dt;
    if (ticker >= PUKE_TIMER) {
        // A player's slime may have turned the next human during the flight. HitCharacter then
        // returns at once, and the count stays right.
        next->HitCharacter();
        Entity::Destroy(spit);
        puke = nullptr;
        return;
    }
    const Vector3 from = spittingPoint ? spittingPoint->transform().position() : transform().position();
    const Vector3 to =
        next->deadFXPoint ? next->deadFXPoint->transform().position() : next->transform().position();
    // The factor 2 covers the distance in half a second: ticker 0.25 is halfway and 0.5 is the
    // target. Change it together with PUKE_TIMER, or the spit will arrive early or be cut short.
    // Both ends are read anew each frame, so it follows humans that move.
    spit->transform().SetPosition(from + (to - from) * (2 * ticker));
}

// ---- Obstacle ----

void Obstacle::BeginGame() {
    GameItem::BeginGame();
    slimeLayer = Layers::NameToLayer("Bullet");
}

// An obstacle swallows the player's slime without counting a hit. Other objects on the layer have
// no Puke and pass.
void Obstacle::OnTriggerEnter(Collider* other) {
    if (!other || other->entity().layer != slimeLayer) return;
    Entity& slime = other->entity();
    if (!slime.GetComponent<Puke>()) return;
    if (Game* g = game.Get()) g->OnPukeEnd(&slime);
}

// ---- Puke ----

void Puke::SetInfo(Vector3 start, const FakePhysicInfo& info) {
    startPoint = start;
    // A copy of the aim: OnSpittingEvent resets the game's pInfo right after the launch, and this
    // flight must not change with it.
    pInfo = info;
    transform().SetPosition(start);
    // A slime from the pool still holds the time of its last flight and would otherwise start
    // partway along the arc.
    ticker = 0;
}

void Puke::UpdateGame(float dt) {
    if (!entity().activeInHierarchy()) return;
    // speed scales the time along the arc, not the launch: at speed 2 a frame of 0.1 s advances
    // 0.2. The slime flies faster or slower but still passes through the dots.
    ticker += speed * dt;
    const Vector3 at = startPoint + pInfo.GetPosition(ticker);
    transform().SetPosition(at);
    // World height 0 is the floor for a miss. A slime still in the air when the game ends is put
    // away as well.
    if (at.y < 0 || HasEnd())
        if (Game* g = game.Get()) g->OnPukeEnd(&entity());
}

}  // namespace SpitChainGame
