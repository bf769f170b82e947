#pragma once
// A pin: a bar that holds things in place until the player pulls it out, by a tap or by a drag along it
// towards its start end. Pulled out, it runs its wired actions (doneAction) once and flies GOBACK_TIMER
// seconds along its axis to ten units out. Its pointer operations are bound in data to the relay of its touch
// area; once the game has left PLAYING, or the pin is out, they do nothing. Only the first finger counts.
#include "engine/core/BoundCall.h"
#include "engine/core/Math.h"
#include "games/LatchPuzzle/LatchPuzzleGame.h"

namespace engine {
struct PointerEventData;
}

namespace LatchPuzzleGame {

class Pin : public GameItem {
public:
    static constexpr float MAX_DISTANCE = 0.0f;
    static constexpr float GOBACK_TIMER = 0.5f;
    static constexpr float FLY_DISTANCE = 10.0f;

    engine::Ref<engine::Entity> startPin;
    engine::Ref<engine::Entity> middlePin;  // scene data only
    engine::Ref<engine::Entity> endPin;
    engine::BoundEvent<> doneAction;
    engine::Vector3 startPosition{0, 0, 0};
    bool isTouchDown = false;
    engine::Vector3 direction{1, 0, 0};  // from startPin to endPin
    engine::Vector3 defaultPos{0, 0, 0};
    engine::Vector3 currentPos{0, 0, 0};
    engine::Vector3 destinationPos{0, 0, 0};
    bool isAutoRun = false;
    bool isDone = false;
    float ticker = 0;

    void Awake() override;
    void UpdateGame(float dt) override;

    void OnPointerDown(const engine::PointerEventData& data);
    void OnDrag(const engine::PointerEventData& data);
    void OnPointerUp(const engine::PointerEventData& data);
    void OnClick(const engine::PointerEventData& data);

    void PullOut();
    // Whether the pin still takes the player's touches.
    bool Responds() const;

private:
    // The world point under a screen point, in the plane of the pin (the finger may leave the pin mid-drag).
    engine::Vector3 PointUnder(engine::Vector2 screen) const;
};

}  // namespace LatchPuzzleGame
