#pragma once
// A zombie of PathDraw: it records the route the player draws for it, runs it one route point per 1/60 s,
// stops to bite the humans it passes, and dies when it runs into an obstacle or is shot.
#include <cstdint>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/physics/CollisionListener.h"
#include "games/PathDraw/PathDrawGame.h"

namespace engine {
class Animator;
class ParticleSystem;
class Rigidbody;
}  // namespace engine

class ZombieAnimationCatcher;

namespace PathDrawGame {

class Human;

class Character : public GameItem, public engine::CollisionListener {
public:
    enum class STATE : int32_t { NONE = 0, IDLE = 1, RUN = 2, ATTACK = 3, WIN = 4, DIE = 5 };

    static constexpr float WAIT_TIMER = 1.0f;     // the pause for a bite, seconds
    static constexpr float maxDistance = 0.075f;  // largest gap between route points

    // Scene fields; the animator, its event relay and the body are found under the zombie when not set.
    engine::Color pathColor{0, 0, 1, 1};
    float crashForce = 100;
    engine::Ref<engine::Animator> animator;
    engine::Ref<ZombieAnimationCatcher> catcher;
    engine::Ref<engine::ParticleSystem> hitFX;
    engine::Ref<engine::Rigidbody> rigBody;

    std::vector<engine::Vector3> Path;
    int obstacleLayer = -1;
    int itemLayer = -1;
    engine::Ref<Human> lastHuman;
    int pointIndex = 0;
    STATE state = STATE::NONE;
    float ticker = 0;
    int followers = 0;    // humans this zombie bit, the rank of the next one to follow it
    bool killed = false;  // knocked away by an obstacle or a shot
    // The route's first points that meet no obstacle and no gunner's view, as the game last checked them.
    size_t safePoints = 0;
    bool safeBlocked = false;

    bool HasPath() const { return !Path.empty(); }
    int PointIndex() const { return pointIndex; }

    void Awake() override;
    void BeginGame() override;
    void EndGame() override;
    void UpdateGame(float dt) override;

    void AddPoint(engine::Vector3 point);
    void ResetPath();
    // One step of the run; true once this zombie is finished (route done, dead, or stopped).
    bool Run(float dt);
    void TriggerDeadForce(engine::Vector3 direction);
    void SetState(STATE s);
    void OnAttackHitEvent();

    void OnTriggerEnter(engine::Collider* other) override;
    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    void Trigger(const char* name);
    engine::Event<>::Token hitToken_ = 0;
    bool subscribed_ = false;
};

}  // namespace PathDrawGame
