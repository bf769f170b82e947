#pragma once
// The HUD's "reached / maximum" counter. Every change pops it up (trigger "show" on its animator) and it
// hides itself ("hide") once displayTime has passed since the last change; the pop itself is the animator's
// clip (Animations/UI/TargetCounter), not code.
#include "engine/animation/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/ui/Text.h"

class TargetUpdater : public engine::Component {
public:
    static constexpr float displayTime = 2.0f;

    engine::Ref<engine::Text> content;
    engine::Ref<engine::Animator> animator;
    int maxTarget = 4;
    int currentTarget = 0;
    engine::RoutineHandle showingRoutine;
    float ticker = 0;

    void SetTarget(int target);
    void NextTarget();
    void Reset();
    void UpdateTarget();

    void OnDisable() override;

private:
    engine::Routine StartShowingProgress();
    void Trigger(const char* name);
    bool Showing() const;
};
