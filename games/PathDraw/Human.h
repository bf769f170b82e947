#pragma once
// A human of PathDraw: bitten, it turns into a zombie, stands up and walks the trail of the zombie that bit
// it, keeping DISTANCE route points behind it per rank (the k-th human a zombie bit follows 20 k behind).
#include <cstdint>
#include <vector>

#include "engine/animation/AnimatorController.h"
#include "engine/core/Event.h"
#include "games/PathDraw/PathDrawGame.h"
#include "games/PathDraw/RouteMath.h"

namespace engine {
class Animator;
}

class CharacterModel;
class HumanAnimationCatcher;

namespace PathDrawGame {

class Character;

class Human : public GameItem {
public:
    enum class STATE : int32_t { IDLE = 0, INFECTING = 1, FOLLOWING = 2, ZOMBIE_IDLE = 3 };

    static constexpr int DISTANCE = 20;

    // Scene fields.
    engine::Ref<engine::Entity> display;
    engine::AnimatorControllerAsset animatorController;
    std::vector<engine::Ref<engine::Entity>> variantModels;

    engine::Ref<CharacterModel> characterHandler;
    engine::Ref<engine::Animator> animator;
    engine::Ref<HumanAnimationCatcher> animEventCatcher;
    bool isInfected = false;
    int pointerIndex = 0;
    int infectedIndex = 0;
    engine::Ref<Character> zombie;
    STATE state = STATE::IDLE;
    bool isWalking = false;

    bool IsInfected() const { return isInfected; }

    void BeginGame() override;
    void EndGame() override;
    void UpdateGame(float dt) override;

    void Initialize();
    // The bite lands: `biter` is the zombie whose trail this human will follow.
    void Infect(Character* biter);
    void SetState(STATE s);
    void OnInfectedStandUpEvent();
    // One 1/60 s step of following the leader's trail.
    void Follow();

private:
    void Trigger(const char* name);
    engine::Ref<Character> biter_;
    engine::Event<>::Token standUpToken_ = 0;
    bool subscribed_ = false;
    bool initialized_ = false;
    FrameTicks ticks_;
};

}  // namespace PathDrawGame
