/*
 * Declares the board's moving actors and the links between them. A flock spawns its humans, hands
 * each the board and a bite callback, and keeps them in lists by what has become of them. A bite
 * comes back through that callback; the flock then drops the human from its targets and installs a
 * second callback, through which the bitten one asks for its next victim or, when there is none,
 * is told to follow the player's zombie. The actors are driven through the BeginGame and
 * UpdateGame overrides, and refer to one another by Ref.
 */
#pragma once
// The characters of the board: the player's zombie, the humans spawned by their flocks, and the soldiers.
// Every step on the board goes through the game's GameBoard with the character's local position.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/animation/AnimatorController.h"
#include "engine/core/Entity.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "games/OutbreakBoard/OutbreakBoardGame.h"

namespace engine {
class Animator;
class ParticleSystem;
}  // namespace engine
class CharacterModel;
class FieldOfView;
class HumanAnimationCatcher;
class MovingObject;
class TurningObject;
class ZombieAnimationCatcher;

namespace OutbreakBoardGame {

class HumanAI;

class Character : public GameItem {
public:
    float Speed = 1;
    engine::Ref<GameBoard> gameBoard;

    // GenerateHuman calls this on each human it spawns; until a board is set, NextPosition returns
    // the current position and the character stays put.
    void SetGameBoard(GameBoard* board) { gameBoard = board; }

protected:
    // One step through the board from the local position; the position itself when there is no board.
    engine::Vector3 NextPosition(engine::Vector3 step);
    // Turns the entity to look at a local point on the board (nothing for the point it stands on).
    void FaceLocal(engine::Vector3 localPoint);
    bool missLogged_ = false;  // a failed edge crossing is logged once per character and level
};

class Zombie : public Character {
public:
    enum class STATE : int32_t { IDLE = 0, WALKING = 1, ATTACKING = 2, DEAD = 3 };
    static constexpr float ATTACK_TIMER = 1.5f;

    engine::Ref<engine::Animator> animator;
    engine::Ref<ZombieAnimationCatcher> catcher;
    engine::Ref<CameraFollower> follower;
    float attackRadius = 0.5f;
    std::vector<engine::Ref<FlockOfCharacters>> flocks;
    engine::Vector3 lastPosition{0, 0, 0};
    engine::Vector3 direction{0, 0, 0};
    bool isMoving = false;
    engine::Ref<HumanAI> hitTarget;
    STATE state = STATE::IDLE;
    float ticker = 0;

    bool IsDead() const { return state == STATE::DEAD; }

    void BeginGame() override;
    void EndGame() override;
    void UpdateGame(float dt) override;

    void Move(engine::Vector2 offset);
    void StopMoving();
    void OnAttackHitEvent();
    // Goes through SetState rather than writing the field, as the other triggers here do.
    void TriggerDead() { SetState(STATE::DEAD); }
    // Replaces the whole list; earlier flocks are not kept.
    void SetFlocks(const std::vector<engine::Ref<FlockOfCharacters>>& f) { flocks = f; }
    void SetState(STATE s);

private:
    void LookForBite();
    engine::Event<>::Token hitToken_ = 0, deadToken_ = 0;
    bool subscribed_ = false;
};

class HumanAI : public Character {
public:
    enum class STATE : int32_t {
        NONE = 0,
        IDLE = 1,
        RUN_AWAY = 2,
        CHASE_HUMAN = 3,
        PANIC = 4,
        WAIT_INFECTED = 5,
        INFECTED = 6,
        IN_FLOCKED = 7,
        ATTACKING = 8
    };
    static constexpr float MAX_SPEED = 0.03f;
    static constexpr float INFECTED_TIMER = 3.0f;
    static constexpr float ATTACK_TIMER = 1.5f;

    engine::Ref<engine::Entity> display;
    engine::AnimatorControllerAsset animatorController;
    std::vector<engine::Ref<engine::Entity>> variantModels;
    // Also read by the flock: it is the distance below which Separate moves this human off a
    // neighbour, and below which GetNearestTarget settles on it without looking further.
    float attackRadius = 0.5f;
    // Empty on a freshly spawned human; the flock sets it in OnBiteByZombie.
    std::function<void(HumanAI*)> requestNextTarget;
    // Set by the flock at spawning, and leads to its OnBiteByZombie.
    std::function<void(HumanAI*)> gotBittenByZombie;
    engine::Ref<engine::Animator> animator;
    engine::Ref<CharacterModel> characterHandler;
    engine::Ref<HumanAnimationCatcher> animEventCatcher;
    engine::Ref<HumanAI> humanTarget;
    bool isInfected = false;
    // GetNearestTarget passes over a human with this set, as it does an infected one.
    bool isMarked = false;
    engine::Ref<Zombie> flockTarget;
    STATE state = STATE::NONE;
    float ticker = 0;
    engine::Vector3 direction{0, 0, 0};

    bool IsMarked() const { return isMarked; }
    bool IsInfected() const { return isInfected; }
    // Asks the Ref each time, so a target that no longer resolves counts as none.
    bool HasTarget() const { return humanTarget.Get() != nullptr; }

    void BeginGame() override;
    void EndGame() override;
    void UpdateGame(float dt) override;

    void Initialize();
    void Move(engine::Vector3 step);
    void SetPanic(engine::Vector3 away);
    bool CheckHit(engine::Vector3 position, float radius) const;
    void SetHumanTarget(HumanAI* target);
    void RequestNewTarget();
    // The target may be null: the flock passes null when it has no game or the game has no zombie.
    void TriggerFlock(Zombie* target);
    void OnAttackHitEvent();
    // Enters WAIT_INFECTED, not INFECTED; it is TriggerHit that enters INFECTED.
    void TriggerInfected() { SetState(STATE::WAIT_INFECTED); }
    void TriggerHit() { SetState(STATE::INFECTED); }
    void SetState(STATE s);

private:
    engine::Event<>::Token hitToken_ = 0;
    bool subscribed_ = false;
    bool initialized_ = false;
};

// Owns the choice of victims for its own crowd: a bitten human gets its targets from the flock
// that spawned it, not from other flocks.
class FlockOfCharacters : public GameItem {
public:
    // All are spawned at once in GenerateHuman; zero or less spawns none.
    int maxHuman = 5;
    float spawnWidth = 3;
    float spawnHeight = 3;
    // Optional; the flock's own position is the centre when it is not set.
    engine::Ref<engine::Entity> spawnPoint;
    // Copied once for each human, so it needs a HumanAI component.
    engine::Ref<engine::Entity> humanTemplates;
    engine::Ref<engine::Entity> flockTarget;  // kept for the scene's wiring
    // Those still open to a bite, in spawn order; CheckHitTarget, panic and the target search look
    // only here.
    std::vector<engine::Ref<HumanAI>> humanList;
    // Bitten ones that were given a victim.
    std::vector<engine::Ref<HumanAI>> zombieList;
    // Bitten ones sent after the zombie because no victim was found.
    std::vector<engine::Ref<HumanAI>> flockList;

    void BeginGame() override;
    void UpdateGame(float dt) override;

    void GenerateHuman();
    HumanAI* CheckHitTarget(engine::Vector3 position, float radius) const;
    void TriggerPanicMode(engine::Vector3 zombiePosition);
    void OnBiteByZombie(HumanAI* bitten);
    void RequestNextTarget(HumanAI* zombie);
    HumanAI* GetNearestTarget(engine::Vector3 zombiePosition) const;

    // The grid place of the i-th human spawned around `center` (the spawn point's position).
    static std::vector<engine::Vector3> SpawnPositions(engine::Vector3 center, int count, float width,
                                                       float height);

private:
    static void Separate(std::vector<engine::Ref<HumanAI>>& members);
    // Set on the first attempt, even one that fails, so spawning is not tried again.
    bool spawned_ = false;
};

// Derives from GameItem, not Character, so it has no gameBoard or NextPosition of its own and
// refers to a path and a turning object instead.
class Solider : public GameItem {
public:
    static constexpr float DISTANCE_OFFSET = 0.5f;

    engine::Ref<MovingObject> path;
    engine::Ref<TurningObject> turningObj;
    engine::Ref<engine::Entity> display;
    engine::Ref<engine::Animator> animator;
    engine::Ref<FieldOfView> fov;
    engine::Ref<engine::ParticleSystem> muzzleParticle;
    engine::Ref<engine::ParticleSystem> zombieHitFX;
    engine::Ref<Zombie> zombie;
    bool isBegin = false;
    bool isWalking = false;
    bool isShooting = false;

    void BeginGame() override;
    void UpdateGame(float dt) override;

private:
    void Shoot(engine::Vector3 zombiePosition, float distance);
};

}  // namespace OutbreakBoardGame
