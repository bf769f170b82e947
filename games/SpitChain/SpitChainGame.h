#pragma once
// SpitChain: the player's zombie spits slime along a ballistic arc aimed by pulling back on the screen; a human
// hit turns and, when it has a next target still human, spits at it in turn. Every human turned wins; there is
// no way to lose.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/Game.h"
#include "core/GameItem.h"
#include "engine/animation/AnimatorController.h"
#include "engine/core/Entity.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/physics/CollisionListener.h"
#include "gameplay/ObjectPool.h"

class GeneralHUD;
class UIView;

namespace engine {
class Animator;
class Material;
class Mesh;
struct PointerEventData;
}  // namespace engine

class CharacterModel;
class HumanAnimationCatcher;
class ZombieAnimationCatcher;

namespace SpitChainGame {

class Game;
class GameItem;
class Character;
class Puke;

// A launch: speed and angle from the launch point under a fixed gravity.
struct FakePhysicInfo {
    float gravity = 0;
    float speed = 0;
    float angle = 0;  // radians, from +x towards +y

    void UpdateInfo(float g, float s, float a) {
        gravity = g;
        speed = s;
        angle = a;
    }
    float Angle() const { return angle; }
    float Speed() const { return speed; }
    bool HasSpeed() const { return speed > 0; }
    bool CanRenderPath(float minAngle, float maxAngle) const {
        return minAngle <= angle && angle <= maxAngle;
    }
    engine::Vector3 GetPosition(float t) const;
};

// The full-turn angle of a pull direction (only x and y count); 0 when a component is exactly 0.
float PullAngle(engine::Vector3 direction);

class GameItem : public ::BaseGame::GameItem<Game, GameItem> {};

class Game : public ::BaseGame::Game<Game, GameItem> {
public:
    enum class STATE : int32_t { PREPARE = 0, INTRO = 1, PLAYING = 2, START_SPIT = 3 };

    static constexpr float GRAVITY = 0.1f;
    static constexpr float MESH_SIZE = 0.1f;
    static constexpr float CAMERA_ZOOM_TIMER = 1.0f;

    // Scene fields.
    engine::Ref<engine::Entity> charactersParent;
    engine::Ref<engine::Entity> startToxicTransform;
    std::shared_ptr<engine::Material> pointMaterial;
    engine::Ref<engine::Entity> deadFX;
    engine::Ref<engine::Entity> pukeTemplate;
    engine::Ref<engine::Animator> zombieAnimator;
    engine::Ref<ZombieAnimationCatcher> zombieEventCatcher;
    engine::Ref<engine::Entity> mainCamera;
    engine::Ref<engine::Entity> maxCamPos;
    // Unused by the game's logic; kept for the scene's wiring.
    engine::Ref<engine::Entity> targetCircle;
    engine::Ref<engine::Entity> controller;
    engine::Ref<engine::Entity> choosenChar;

    int MAX_POINTS = 10;
    float MIN_ANGLE = 0.017453292f;
    float MAX_ANGLE = 1.5707964f;
    float MAX_SPEED = 2.0f;

    engine::Vector3 defaultCamPos{0, 0, 0};
    engine::Vector3 startCameraPos{0, 0, 0};
    engine::Vector3 destCamPos{0, 0, 0};
    engine::Vector3 startPoint{0, 0, 0};
    bool isTouchDown = false;
    engine::Vector3 startTouchPos{0, 0, 0};
    float timeOffset = 0;
    std::vector<engine::Ref<Character>> characters;
    FakePhysicInfo pInfo;
    FakePhysicInfo lastPInfo;
    std::optional<ObjectPool> fxPool;
    std::optional<ObjectPool> slimePool;
    std::shared_ptr<engine::Mesh> mesh;
    STATE state = STATE::PREPARE;
    engine::Ref<GeneralHUD> hud;
    std::shared_ptr<engine::Material> lastPointMaterial;
    std::shared_ptr<engine::Material> redPointMaterial;
    int target = 0;
    int MaxTarget = 0;

    void BeginGame(bool isRefresh = false) override;
    void EndGame(bool isRefresh = false) override;
    void UpdateGame(float dt) override;
    void Cleanup() override;

    // Pointer entry points, bound in the scene to the touch zone's relay.
    void OnPointerDown(const engine::PointerEventData& data);
    void OnPointerEnter(const engine::PointerEventData& data);
    void OnDrag(const engine::PointerEventData& data);
    void OnPointerUp(const engine::PointerEventData& data);
    void OnPointerExit(const engine::PointerEventData& data);

    void OnHUDLoaded(UIView* view);
    void NextTarget();
    void HitCharacter();
    void GenerateDeadFXAt(engine::Vector3 position);
    void OnFXStop(engine::Entity* entity);
    void OnSpittingEvent();
    void GeneratePuke();
    void OnPukeEnd(engine::Entity* entity);
    void SetState(STATE s);
    void InitMesh();
    void RenderPath(float dt);
    void RenderLastPath();

    // The longest pull in world units.
    float MaxPull() const { return MAX_SPEED * 0.5f * 3; }
    // Progress: humans turned, plus how near a slime in flight is to a human still standing. The moment worth
    // acting at is now while it is the player's turn (nothing in flight, no chain under way), none otherwise.
    ::BaseGame::PlayReport Report() const override;

private:
    static bool FirstFinger(const engine::PointerEventData& data);
    void DrawDots(const FakePhysicInfo& info, float phase, const std::shared_ptr<engine::Material>& material);
    engine::Event<>::Token spittingToken_ = 0;
    bool subscribed_ = false;
};

class Character : public GameItem, public engine::CollisionListener {
public:
    static constexpr float PUKE_TIMER = 0.5f;

    std::vector<engine::Ref<engine::Entity>> variantModels;
    engine::AnimatorControllerAsset animatorController;
    engine::Ref<engine::Entity> display;
    engine::Ref<engine::Entity> pukeTemplate;
    engine::Ref<engine::Entity> spittingPoint;
    engine::Ref<engine::Entity> deadFXPoint;
    engine::Ref<Character> nextTarget;

    engine::Ref<engine::Animator> animator;
    engine::Ref<HumanAnimationCatcher> catcher;
    engine::Ref<CharacterModel> characterHandler;
    int slimeLayer = -1;
    bool isDead = false;
    engine::Ref<engine::Entity> puke;
    float ticker = 0;

    bool IsDead() const { return isDead; }

    void BeginGame() override;
    void EndGame() override;
    void UpdateGame(float dt) override;
    void OnTriggerEnter(engine::Collider* other) override;

    void Initialize();
    void HitCharacter();
    void GeneratePuke();

private:
    engine::Event<>::Token spittingToken_ = 0;
    bool subscribed_ = false;
    bool initialized_ = false;
};

class Obstacle : public GameItem, public engine::CollisionListener {
public:
    int slimeLayer = -1;
    void BeginGame() override;
    void OnTriggerEnter(engine::Collider* other) override;
};

class Puke : public GameItem {
public:
    float speed = 10.0f;
    FakePhysicInfo pInfo;
    float ticker = 0;
    engine::Vector3 startPoint{0, 0, 0};

    void SetInfo(engine::Vector3 start, const FakePhysicInfo& info);
    void UpdateGame(float dt) override;
};

}  // namespace SpitChainGame
