#pragma once
// The zombie: it stands, or patrols its path, until something sets it loose. Its own entity carries its 2D
// body (it falls, lands and is carried by what it stands on); `display` is the drawn model inside it, turned to
// face where it goes. Set loose (TriggerAction), it waits TIMER seconds after it lands (or, standing still
// since the start, after it is set loose), then runs along the ground towards where its human stood, and on
// past it, and bites once within BITE_DISTANCE. A zombie that patrolled to a stop does not chase until it falls and lands.
#include "engine/core/Event.h"
#include "engine/physics/CollisionListener.h"
#include "games/LatchPuzzle/LatchPuzzleGame.h"

class MovingObject;
class ZombieAnimationCatcher;

namespace engine {
class Animator;
class ParticleSystem;
}  // namespace engine

namespace LatchPuzzleGame {

class Human;

class Zombie : public GameItem, public engine::CollisionListener {
public:
    static constexpr float CHASE_SPEED = 1.5f;
    static constexpr float TIMER = 0.25f;
    static constexpr float BITE_DISTANCE = 0.75f;

    engine::Ref<Human> human;
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::Entity> display;
    engine::Ref<MovingObject> Path;
    engine::Ref<ZombieAnimationCatcher> catcher;
    engine::Ref<engine::ParticleSystem> attackFX;
    bool shouldChasingHuman = false;
    int groundLayer = -1;
    STATE state = STATE::IDLE;
    bool shouldWalking = true;
    engine::Vector3 chaseDirection{0, 0, 0};
    float ticker = 0;

    void BeginGame() override;
    void EndGame() override;
    void UpdateGame(float dt) override;

    void TriggerAction();
    void TriggerDead();
    void OnAttackHitEvent();
    void SetState(STATE s);

    void OnCollisionEnter2D(const engine::Collision2D& collision) override;
    void OnCollisionExit2D(const engine::Collision2D& collision) override;

    // Ground colliders touched now: the zombie floats only once it touches none.
    int groundContacts() const { return groundContacts_; }
    float DistanceToHuman() const;

private:
    engine::Vector3 At() const;
    void Chase(float dt);

    engine::Event<>::Token attackToken_ = 0;
    bool subscribed_ = false;
    int groundContacts_ = 0;
};

}  // namespace LatchPuzzleGame
