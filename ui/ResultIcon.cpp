/*
 * Starts the win or lose clip with an animator trigger and passes the clip's closing event on to
 * OnFinishPlaying, so whatever listeners do next waits for the animation.
 */
#include "ui/ResultIcon.h"

#include "engine/core/Entity.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"

ZP_COMPONENT(ResultIcon, "UI.ResultIcon") {
    type.Method("SetActive", &ResultIcon::SetActive);
    type.Method("PlayAnimation", &ResultIcon::PlayAnimation);
    type.Method("FinishPlayAnimation", &ResultIcon::FinishPlayAnimation);
}

void ResultIcon::Awake() {
    animator = GetComponent<engine::Animator>();
    if (!animator) engine::Log::Error("ResultIcon on " + name() + " has no animator: it will never finish");
}

void ResultIcon::SetActive(bool value) {
    entity().SetActive(value);
}

// Without an animator no clip starts, so no closing event follows from this call.
void ResultIcon::PlayAnimation(bool isWin) {
    if (animator) animator->SetTrigger(isWin ? "Win" : "Lose");
}

void ResultIcon::FinishPlayAnimation() {
    OnFinishPlaying.Raise();
}
