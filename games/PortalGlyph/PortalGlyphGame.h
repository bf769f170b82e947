#pragma once
// PortalGlyph: a soldier stands in the middle, portals around him each carry a digit (their place among the
// portals). Drawing a portal's digit sends a zombie out of it towards the soldier; the portal then recharges
// for a second. The soldier shoots the oldest zombie out, once a second. The level is won when a zombie's
// attack lands; it is never lost.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "core/Game.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "gameplay/ObjectPool.h"
#include "gestures/StrokeInput.h"

namespace engine {
class Animator;
class CanvasGroup;
class Entity;
class Material;
class ParticleSystem;
class Renderer;
class Text;
class Texture;
struct PointerEventData;
}  // namespace engine

class ProgressBarCircular;
class StrokeFeedback;
class SoliderAnimationCatcher;
class ZombieAnimationCatcher;

namespace PortalGlyphGame {

class GameItem;
class Portal;
class Solider;
class Zombie;

class Game : public ::BaseGame::Game<Game, GameItem> {
public:
    // Won once a bite lands (never lost). Progress: zombies out at once (the soldier's queue falling behind is
    // what wins), then a little for each one sent. The moment worth acting at: when a portal is next ready.
    ::BaseGame::PlayReport Report() const override;
    enum class STATE : int32_t { NONE = 0, PREPARING = 1, PLAYING = 2, RESULT = 3 };

    // Scene.
    engine::Ref<engine::Entity> zombieTemplate;
    engine::Ref<Solider> solider;
    engine::Ref<engine::Entity> FXTemplate;
    engine::Ref<engine::ParticleSystem> trailObject;
    std::vector<std::string> gestureSprites;  // the signs of the portals, by digit
    engine::Ref<engine::Entity> TouchZone;
    engine::Ref<engine::Entity> PortalsParent;
    engine::Ref<StrokeFeedback> strokeFeedback;  // shows the stroke and what was read
    float zombieSpeed = 1.0f;

    std::vector<Portal*> portals;
    bool isGestureDataLoaded = false;
    StrokeInput stroke;  // the finger's stroke on the touch zone, read by the shared templates
    std::unique_ptr<ObjectPool> zombiePool;
    std::unique_ptr<ObjectPool> fxPool;
    std::deque<engine::Ref<Zombie>> activeZombies;
    int32_t zombiesSent = 0;  // since the level began
    STATE state = STATE::NONE;

    void OnDestroy() override;
    void BeginGame(bool isRefresh = false) override;
    void EndGame(bool isRefresh = false) override;
    void UpdateGame(float dt) override;

    void SetState(STATE s);
    void LoadData();
    void OnDataLoaded();
    // True when the stroke sent a zombie.
    bool ProcessGesture(const std::string& gestureName);
    // The oldest zombie still out, taken off the queue; none when nobody is out.
    Zombie* GetZombie();
    void DeactiveZombie(Zombie* zombie);
    void HitTarget();
    void GenerateFXAt(engine::Vector3 position);
    void OnFXDonePlaying(engine::Entity* fx);

    void OnPointerDown(const engine::PointerEventData& eventData);
    void OnDrag(const engine::PointerEventData& eventData);
    void OnPointerUp(const engine::PointerEventData& eventData);

private:
};

class GameItem : public ::BaseGame::GameItem<Game, GameItem> {};

class Portal : public GameItem {
public:
    static constexpr float COUNT_DOWN_TIMER = 1.0f;

    engine::Ref<ProgressBarCircular> progressBar;
    engine::Ref<engine::Text> gestureSR;  // its digit sign
    // While it recharges the sign fades and the pad shrinks, growing back with the ring.
    engine::Ref<engine::CanvasGroup> signGroup;
    engine::Ref<engine::Entity> pad;
    float rechargingAlpha = 0.35f;
    float rechargingPadScale = 0.45f;
    bool _isReady = true;
    float ticker = 0.0f;

    bool IsReady() const { return _isReady; }
    void Awake() override;
    void BeginGame() override;
    void UpdateGame(float dt) override;
    void TriggerCountDown();

private:
    // The look at `charge` (0 just used, 1 ready).
    void ShowCharge(float charge);
    engine::Vector3 padScale_{1, 1, 1};
};

class Solider : public GameItem {
public:
    engine::Ref<engine::Animator> animator;
    engine::Ref<SoliderAnimationCatcher> animationEventCatcher;
    engine::Ref<engine::ParticleSystem> gunShotFX;
    engine::Ref<engine::ParticleSystem> deadFX;
    float shootTimer = 1.0f;
    float ticker = 0.0f;
    bool _start = false;
    bool _isDead = false;

    void Awake() override;
    void BeginGame() override;
    void EndGame() override;
    void UpdateGame(float dt) override;
    void StartGame() { _start = true; }
    void Shoot();
    void TriggerDead();
    void OnDeadEndEvent();

private:
    bool dying_ = false;  // TriggerDead has run; the death animation's end declares the win
    uint64_t deadEndToken_ = 0;
};

class Zombie : public GameItem {
public:
    enum class STATE : int32_t {
        NONE = 0,
        APPEAR = 1,
        CHASING = 2,
        ATTACK = 3,
        DEAD = 4,
        WIN = 5,
        DISAPPEAR = 6
    };
    static constexpr float DISSOLVE_TIMER = 0.5f;

    engine::Ref<engine::Animator> animator;
    engine::Ref<ZombieAnimationCatcher> animatorEventCatcher;
    engine::Ref<engine::Entity> display;
    engine::Ref<engine::Entity> fxPoint;
    engine::Ref<engine::Renderer> meshRenderer;
    std::shared_ptr<engine::Texture> dissolveTexture;
    std::vector<std::shared_ptr<engine::Material>> materials;
    float ticker = 0.0f;
    float speed = 1.0f;
    engine::Vector3 direction{0, 0, 0};
    engine::Vector3 targetPosition{0, 0, 0};
    STATE state = STATE::NONE;
    float range = 1.0f;

    void Awake() override;
    void BeginGame() override;
    void EndGame() override;
    void UpdateGame(float dt) override;
    void SetInfo(engine::Vector3 spawnPosition, engine::Vector3 target, float walkSpeed,
                 float attackRange = 1.0f);
    void SetState(STATE s);
    void SetupMaterials();
    void SetDissolveAmount(float amount);
    void TriggerWin() { SetState(STATE::WIN); }
    void TriggerDead() { SetState(STATE::DEAD); }
    // Raised by the end of its death animation and by its bite landing.
    void OnDeadEndEvent();
    void OnAttackHitEvent();

private:
    uint64_t deadEndToken_ = 0;
    uint64_t attackHitToken_ = 0;
};

}  // namespace PortalGlyphGame
