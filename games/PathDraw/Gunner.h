#pragma once
// A gunner of PathDraw: patrols a path or turns on the spot, and fires once at the nearest zombie as soon as
// that one is within range and inside the view cone, from the first frame of the level on.
#include <vector>

#include "games/PathDraw/PathDrawGame.h"

namespace engine {
class Animator;
class ParticleSystem;
}  // namespace engine

class FieldOfView;
class MovingObject;
class TurningObject;

namespace PathDrawGame {

class Character;

class Gunner : public GameItem {
public:
    static constexpr float DISTANCE_OFFSET = 0.5f;

    // Scene fields; the animator is found under the display when not set.
    engine::Ref<MovingObject> path;
    engine::Ref<TurningObject> turningObj;
    engine::Ref<engine::Entity> display;
    engine::Ref<engine::Animator> animator;
    engine::Ref<FieldOfView> fov;
    engine::Ref<engine::ParticleSystem> muzzleParticle;
    engine::Ref<engine::ParticleSystem> zombieHitFX;
    float range = 0.5f;

    std::vector<engine::Ref<Character>> characters;
    bool isBegin = false;
    bool isWalking = false;
    bool isShooting = false;

    void BeginGame() override;
    void UpdateGame(float dt) override;

private:
    void Trigger(const char* name);
    void Move(float dt);
    void LookForTarget();
};

}  // namespace PathDrawGame
