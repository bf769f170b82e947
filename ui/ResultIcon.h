#pragma once
// The big win or lose icon. Its animator (on the same entity) plays "Win" or "Lose"; both clips end with the
// animation event FinishPlayAnimation, which tells the listeners of OnFinishPlaying.
#include "engine/animation/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

class ResultIcon : public engine::Component {
public:
    engine::Ref<engine::Animator> animator;
    // A list: the game view adds its handler to it, the HUD replaces what is there with its own.
    engine::Event<> OnFinishPlaying;

    void SetActive(bool value);
    void PlayAnimation(bool isWin);
    void FinishPlayAnimation();

    void Awake() override;
};
