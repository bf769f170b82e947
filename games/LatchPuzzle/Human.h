#pragma once
// A human: stands or patrols its path until a zombie bites it. Its look is one of `variantModels`, made at
// begin under `display`.
#include <vector>

#include "engine/animation/AnimatorController.h"
#include "games/LatchPuzzle/LatchPuzzleGame.h"

class CharacterModel;
class HumanAnimationCatcher;
class MovingObject;

namespace engine {
class Animator;
}

namespace LatchPuzzleGame {

class Human : public GameItem {
public:
    engine::Ref<MovingObject> Path;
    engine::Ref<engine::Entity> display;
    engine::AnimatorControllerAsset animatorController;
    std::vector<engine::Ref<engine::Entity>> variantModels;
    engine::Ref<engine::Animator> animator;
    engine::Ref<HumanAnimationCatcher> catcher;
    engine::Ref<CharacterModel> characterHandler;
    bool shouldWalking = true;
    STATE state = STATE::IDLE;

    void BeginGame() override;
    void UpdateGame(float dt) override;

    void Initialize();
    void SetState(STATE s);

private:
    bool initialized_ = false;
};

}  // namespace LatchPuzzleGame
