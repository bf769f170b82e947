#pragma once
// BulletDodge: the player's zombie walks straight at a line of soldiers who shoot at it; dragging sideways
// steers it left and right through their fire. A zombie that reaches its spitting distance stops and pukes at
// every soldier at once: they die and the level is won. A bullet that hits it kills it and the level is lost.
// Before play the camera flies forward to show the soldiers, holds, and flies back.
//
// The game runs its items in fixed steps of 1/60 s of game time, whatever the frame time, so a window at any
// refresh rate plays exactly as the headless solver does (bullets move in steps; a bullet only hits while it is
// in front of the zombie).
#include <cstdint>
#include <optional>
#include <vector>

#include "core/Game.h"
#include "core/GameItem.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "gameplay/ObjectPool.h"

namespace engine {
class Animator;
class Entity;
class ParticleSystem;
struct PointerEventData;
}  // namespace engine

class ProgressBarCircular;
class SoliderAnimationCatcher;
class ZombieAnimationCatcher;

namespace BulletDodgeGame {

// Selects a bullet's look and its extra hit radius.
enum class BULLET_TYPE : int32_t { BULLET = 0, FIRE_BALL = 1 };

class Game;
class GameItem;
class Zombie;
class Solider;
class Bullet;

class GameItem : public ::BaseGame::GameItem<Game, GameItem> {};

class Game : public ::BaseGame::Game<Game, GameItem> {
public:
    // Items run in steps of this much game time; a long frame runs several (at most MAX_STEPS).
    static constexpr float STEP = 1.0f / 60.0f;
    static constexpr int MAX_STEPS = 8;

    // Scene.
    engine::Ref<Zombie> zombie;
    engine::Ref<engine::Entity> solidersParent;
    engine::Ref<engine::Entity> bulletTemplate;

    bool isTouchDown = false;
    engine::Vector3 lastPos{0, 0, 0};
    std::optional<ObjectPool> bulletPool;
    bool isPlaying = false;
    std::vector<engine::Ref<Solider>> soliders;

    void BeginGame(bool isRefresh = false) override;
    void EndGame(bool isRefresh = false) override;
    void UpdateGame(float dt) override;

    void PrepareGame();
    void StartGame();
    void HitZombie();
    void OnZombieSpitting();
    void OnSoliderHitPuke();
    void SpawnBullet(engine::Vector3 spawnPosition, engine::Vector3 direction, float bulletSpeed,
                     BULLET_TYPE bulletType);
    void UnspawnBullet(Bullet* bullet);
    std::vector<engine::Vector3> GetSolidersPosition() const;

    // Pointer entry points, bound in the scene to the touch zone's relay.
    void OnPointerDown(const engine::PointerEventData& data);
    void OnDrag(const engine::PointerEventData& data);
    void OnPointerUp(const engine::PointerEventData& data);

    // Progress is the share of the walk done (1 once the zombie spits); the next moment is the next shot. The
    // run counts as decided (and won or not) from the hit or the spit on, before the death animations end.
    ::BaseGame::PlayReport Report() const override;
    // Read-only facts for tools: drags move the zombie now; the body's sideways offset.
    bool Steering() const { return isPlaying && !HasEnd(); }
    // 0 when no shot in flight is headed at the zombie's line; 1 when one is (or misses by less than 0).
    float Threat() const;

private:
    static bool FirstFinger(const engine::PointerEventData& data);
    // Calls `act` on every soldier still there.
    template <class F>
    void EachSolider(F&& act) const {
        for (const auto& ref : soliders)
            if (Solider* s = ref.Get()) act(*s);
    }
    float pending_ = 0;  // game time not yet stepped
};

class Zombie : public GameItem {
public:
    enum class STATE : int32_t {
        NONE = 0,
        PREPARING = 1,
        WAIT_CAMERA = 2,
        CAMERA_BACK = 3,
        IDLE = 4,
        CHASING = 5,
        ATTACKING = 6,
        PUKE_MOVING = 7,
        DEAD = 8,
        WIN = 9
    };
    static constexpr float CAMERA_TIMER = 0.5f;
    static constexpr float WAITING_TIMER = 2.0f;
    static constexpr float PUKE_TIMER = 0.5f;
    static constexpr float OFFSET_Z = 4.0f;

    // Scene.
    engine::Ref<engine::Entity> mainCamera;
    engine::Ref<engine::Animator> animator;
    engine::Ref<ZombieAnimationCatcher> animCatcher;
    engine::Ref<engine::Entity> display;
    engine::Ref<engine::Entity> puke;
    engine::Ref<engine::ParticleSystem> deadFX;
    float distance = 13.75f;
    float hitRange = 0.5f;
    float speed = 0.5f;
    float MoveSpeed = 0.5f;
    float moveLimitRange = 4.75f;

    engine::Vector3 defaultCameraPos{0, 0, 0};
    float ticker = 0;
    engine::Vector3 startPos{0, 0, 0};
    engine::Vector3 destinationPos{0, 0, 0};
    std::vector<engine::Vector3> destinationList;
    STATE state = STATE::NONE;
    engine::Vector3 targetPos{0, 0, 0};
    float offsetX = 0;  // not used
    std::vector<engine::Ref<engine::Entity>> pukes;

    void BeginGame() override;
    void EndGame() override;
    void UpdateGame(float dt) override;

    void PrepareGame(int soliderCount);
    void StartGame();
    void SetState(STATE s);
    bool UpdateCamera(float dt);
    void Move(float offsetX);
    bool CheckHit(engine::Vector3 bulletPosition, float bulletOffset = 0) const;
    void TriggerDead() { SetState(STATE::DEAD); }
    void SetTargetPosition(engine::Vector3 point) { targetPos = point; }
    void OnSpittingEvent();
    void OnDeadEndEvent();

    // The body's position in the world (the zombie's own when it has no body).
    engine::Vector3 BodyPosition() const;
    engine::Vector3 BodyLocalPosition() const;

private:
    void PlacePukes();
    uint64_t spittingToken_ = 0;
    uint64_t deadEndToken_ = 0;
};

class Solider : public GameItem {
public:
    // Scene.
    float bulletSpeed = 20.0f;
    BULLET_TYPE bulletType = BULLET_TYPE::BULLET;
    engine::Ref<engine::Entity> display;
    engine::Ref<engine::Animator> animator;
    engine::Ref<SoliderAnimationCatcher> animationEventCatcher;
    engine::Ref<engine::ParticleSystem> gunShotFX;
    engine::Ref<engine::ParticleSystem> deadFX;
    engine::Ref<ProgressBarCircular> progressBar;
    float shootTimer = 1.0f;

    float ticker = 0;
    bool _start = false;
    bool _isDead = false;  // never set; TriggerDead checks it
    engine::Ref<Zombie> targetZombie;

    void BeginGame() override;
    void EndGame() override;
    void UpdateGame(float dt) override;

    void PrepareGame();
    void StartGame();
    void Shoot();
    void Stop() { _start = false; }
    void TriggerWin();
    void TriggerDead();
    void SetTargetZombie(Zombie* zombie) { targetZombie = zombie; }
    void OnDeadEndEvent();

    engine::Vector3 BodyPosition() const;

private:
    void SetProgress(float p);
    uint64_t deadEndToken_ = 0;
};

class Bullet : public GameItem {
public:
    static constexpr float MIN_Z_DISTANCE = -2.0f;

    // Scene: one look per BULLET_TYPE, indexed by value.
    std::vector<engine::Ref<engine::Entity>> bulletKinds;

    bool isFinish = false;
    engine::Vector3 direction{0, 0, 0};  // velocity per second
    engine::Ref<Zombie> target;
    bool isForward = true;
    float bulletOffsets[2] = {0.0f, 0.5f};
    int32_t bulletIndex = 0;

    void BeginGame() override;
    void UpdateGame(float dt) override;
    void SetInfo(engine::Vector3 spawnPosition, engine::Vector3 dir, float speed, Zombie* targetZombie,
                 BULLET_TYPE type);

private:
    void Unspawn();
};

// Turns an entity about the vertical axis only, so a character looking at something stays upright.
void FaceFlat(engine::Entity& entity, engine::Vector3 target);

}  // namespace BulletDodgeGame
