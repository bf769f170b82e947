#pragma once
// A gunner: stands or patrols until set free (TriggerAction), then turns and shoots the zombie: the level is
// lost, even a second after a bite.
#include "games/LatchPuzzle/LatchPuzzleGame.h"

class MovingObject;

namespace engine {
class Animator;
class ParticleSystem;
}  // namespace engine

namespace LatchPuzzleGame {

class Zombie;

class Gunner : public GameItem {
public:
    static constexpr float DISTANCE_OFFSET = 0.5f;

    engine::Ref<Zombie> zombie;
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::Entity> display;
    engine::Ref<MovingObject> Path;
    engine::Ref<engine::ParticleSystem> gunShotFX;
    engine::Ref<engine::ParticleSystem> zombieHitFX;
    STATE state = STATE::IDLE;
    bool shouldWalking = true;

    void UpdateGame(float dt) override;

    void TriggerAction();
    void SetState(STATE s);

private:
    void Shoot();
};

}  // namespace LatchPuzzleGame
