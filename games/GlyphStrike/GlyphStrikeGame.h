#pragma once
// GlyphStrike: the player's zombie stands inside a ring; soldiers walk in from a circle around it, each with a
// digit sign over its head. Drawing a soldier's digit on the touch zone throws a weapon at the first walking
// soldier showing it. A soldier that reaches the ring shoots the zombie and the level is lost; it is won when
// every soldier of the level is down.
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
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
class Entity;
class Image;
class Material;
class ParticleSystem;
class Renderer;
class Text;
class Texture;
struct PointerEventData;
}  // namespace engine

class GeneralHUD;
class SoliderAnimationCatcher;
class StrokeFeedback;
class UIView;

namespace GlyphStrikeGame {

enum class GESTURES : int32_t { ZERO = 0, ONE = 1, TWO = 2, THREE = 3, COUNT = 4 };

class GameItem;
class Solider;
class WeaponItem;

class Game : public ::BaseGame::Game<Game, GameItem> {
public:
    enum class STATE : int32_t { PREPARING = 0, PLAYING = 1, RESULT = 2 };

    static constexpr float WAIT_TIMER = 2.0f;
    static constexpr float TWO_PI = 6.2831855f;

    // Scene.
    engine::Ref<engine::Animator> characterAnimator;  // the zombie; its parent entity is the zombie's body
    engine::Ref<engine::Entity> ObstaclesParent;
    std::shared_ptr<engine::Material> dashLineMaterial;
    std::vector<std::string> gestureSprites;  // the sign shown for each GESTURES value, indexed by value
    engine::Ref<engine::Entity> TouchZone;
    engine::Ref<engine::ParticleSystem> trailObject;
    engine::Ref<engine::Entity> FXTemplate;
    engine::Ref<engine::Entity> WeaponTemplate;
    engine::Ref<StrokeFeedback> strokeFeedback;  // shows the stroke and what was read

    // Level tuning.
    int32_t numSpawn = 1;
    float spawnTime = 0.5f;
    float Radius = 10.0f;
    float speed = 1.0f;
    float deadRange = 2.0f;
    // A level may fix its soldiers' places and digits; 0 draws new ones at every begin.
    int64_t spawnSeed = 0;

    float ticker = 2.0f;
    std::vector<Solider*> items;
    std::vector<Solider*> activeItems;
    int32_t obstacleCount = 0;
    int32_t targetCount = 0;
    std::unique_ptr<ObjectPool> fxPool;
    std::unique_ptr<ObjectPool> weaponPool;
    engine::Ref<GeneralHUD> hud;
    STATE state = STATE::PREPARING;
    bool isGestureDataLoaded = false;
    StrokeInput stroke;  // the finger's stroke on the touch zone, read by the shared templates

    void Awake() override;
    void OnDestroy() override;
    void BeginGame(bool isRefresh = false) override;
    void EndGame(bool isRefresh = false) override;
    void UpdateGame(float dt) override;

    void LoadData();
    void OnDataLoaded();
    void InitDashedCircle();
    void OnHUDLoaded(UIView* view);
    void SetState(STATE s);
    void SpawnObstacles();
    engine::Vector3 GetRandomPosition();
    // True when the stroke threw a weapon.
    bool ProcessGesture(const std::string& gestureName);
    void SpawnWeapon(Solider* target);
    void OnWeaponHitObstacle(Solider* item, WeaponItem* weaponItem);
    void CountNextTarget();
    void HitTarget();
    void GenerateFXAt(engine::Vector3 position);
    void OnFXDonePlaying(engine::Entity* fx);

    void OnPointerDown(const engine::PointerEventData& eventData);
    void OnDrag(const engine::PointerEventData& eventData);
    void OnPointerUp(const engine::PointerEventData& eventData);

    // The zombie's position: the centre of play.
    engine::Vector3 ZombiePosition() const;
    // Progress: soldiers down or with a weapon on its way. The moment worth acting at: when the next soldier
    // starts walking (a new target), none once every soldier walks.
    ::BaseGame::PlayReport Report() const override;
    // The draws of soldiers' places and digits come from one stream seeded once per begin, so a level's
    // soldiers do not change with how many sounds were picked before them.
    void SeedSpawns(uint64_t seed) { spawnRandom.seed(seed); }

private:
    void LogComingSoldiers() const;

    std::mt19937_64 spawnRandom{1};
};

class GameItem : public ::BaseGame::GameItem<Game, GameItem> {};

class Solider : public GameItem {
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
    static constexpr float APPEAR_TIME = 1.0f;  // a soldier rises this long before he walks

    engine::Ref<engine::Animator> animator;
    engine::Ref<SoliderAnimationCatcher> animatorEventCatcher;
    engine::Ref<engine::Entity> display;
    engine::Ref<engine::Entity> fxPoint;
    engine::Ref<engine::Renderer> meshRenderer;
    std::shared_ptr<engine::Texture> dissolveTexture;
    engine::Ref<engine::ParticleSystem> gunshotFX;
    engine::Ref<engine::Entity> gestureSR;  // the sign over its head
    engine::Ref<engine::Text> gestureText;  // the digit on the sign
    engine::Color lockOnColor{1, 0, 0, 1};

    GESTURES _gesture = GESTURES::ZERO;
    std::vector<std::shared_ptr<engine::Material>> materials;
    float ticker = 0.0f;
    float speed = 1.0f;
    engine::Vector3 direction{0, 0, 0};
    engine::Vector3 targetPosition{0, 0, 0};
    STATE state = STATE::NONE;
    float range = 1.0f;

    GESTURES Gesture() const { return _gesture; }
    bool IsReady() const { return state == STATE::CHASING; }

    void Awake() override;
    void BeginGame() override;
    void EndGame() override;
    void UpdateGame(float dt) override;

    void SetInfo(engine::Vector3 spawnPosition, engine::Vector3 target, float walkSpeed,
                 float attackRange = 1.0f);
    void SetGesture(const std::string& sprite, GESTURES gesture);
    void SetState(STATE s);
    void LockOn();
    void TriggerWin() { SetState(STATE::WIN); }
    void TriggerDead() { SetState(STATE::DEAD); }
    void SetupMaterials();
    void SetDissolveAmount(float amount);
    // Raised by the end of the death animation.
    void OnDeadEndEvent();

private:
    void ShowSign(bool shown);
    uint64_t deadEndToken_ = 0;
    engine::Color signColor_{1, 1, 1, 1};
    bool signColorKept_ = false;
};

class WeaponItem : public GameItem {
public:
    static constexpr float FLYING_TIME = 0.5f;

    engine::Ref<engine::Entity> display;
    engine::Ref<Solider> target;
    engine::Vector3 startPosition{0, 0, 0};
    float ticker = 0.5f;

    void SetTarget(Solider* t);
    void UpdateGame(float dt) override;
};

}  // namespace GlyphStrikeGame
