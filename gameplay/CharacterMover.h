#pragma once
// The owner side of the movers for characters that only patrol or turn: each frame it asks its MovingObject
// for a position and its TurningObject for a rotation, applies them to display, faces the way it walks and
// switches the display's animation between walk and idle as it moves and stands.
//
//   {"type": "Gameplay.CharacterMover", "display": {"ref": 3}, "mover": {"ref": 4}, "animator": {"ref": 5}}
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Entity.h"

namespace engine {
class Animator;
}
class MovingObject;
class TurningObject;

class CharacterMover : public engine::Component {
public:
    engine::Ref<engine::Entity> display;  // this entity when not set
    engine::Ref<MovingObject> mover;
    engine::Ref<TurningObject> turner;
    engine::Ref<engine::Animator> animator;
    std::string walkTrigger = "walk";
    std::string idleTrigger = "idle";
    bool isWalking = false;

    void Start() override;
    void Update() override;

private:
    void SetWalking(bool walking);
    bool started_ = false;
};

// Tints a field-of-view fan while a watched entity is in sight (a guard that has spotted someone).
class FieldOfView;
class SightTint : public engine::Component {
public:
    engine::Ref<FieldOfView> sight;
    engine::Ref<engine::Entity> watched;
    engine::Color calmColor{1, 0.9f, 0.3f, 0.35f};
    engine::Color alertColor{1, 0.2f, 0.15f, 0.5f};
    bool isSeeing = false;

    void Start() override;
    void Update() override;

private:
    void Apply();
};
