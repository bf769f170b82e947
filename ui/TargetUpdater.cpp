/*
 * Shows progress for a short while after each change, with one routine and a shared timer.
 * SetTarget and NextTarget zero ticker, which prolongs a display already running, or start the
 * routine if none is. Reset and OnDisable stop it early.
 */
#include "ui/TargetUpdater.h"

#include <string>

#include "engine/core/Fields.h"
#include "engine/core/Time.h"

ZP_COMPONENT(TargetUpdater, "UI.TargetUpdater") {
    type.Field("content", &TargetUpdater::content);
    type.Field("animator", &TargetUpdater::animator);
    type.Field("maxTarget", &TargetUpdater::maxTarget);
    type.Field("currentTarget", &TargetUpdater::currentTarget);
    type.Method("SetTarget", &TargetUpdater::SetTarget);
    type.Method("NextTarget", &TargetUpdater::NextTarget);
    type.Method("Reset", &TargetUpdater::Reset);
}

void TargetUpdater::SetTarget(int target) {
    maxTarget = target;
    UpdateTarget();
    // Must come before the routine starts: ticker still holds the last run's time, and at
    // displayTime or above the loop would end at once.
    ticker = 0;
    if (animator) animator->ResetTrigger("hide");
    if (!Showing()) showingRoutine = StartRoutine(StartShowingProgress());
}

void TargetUpdater::NextTarget() {
    ticker = 0;
    // With maxTarget 4, a fifth call makes the count 5 and pops up the counter with the text still
    // at 4/4.
    currentTarget += 1;
    // The count goes on past the maximum, the text stops at it.
    if (currentTarget <= maxTarget) UpdateTarget();
    if (!Showing()) showingRoutine = StartRoutine(StartShowingProgress());
}

// While the counter is up it is hidden with its old text, which stays until the next UpdateTarget;
// otherwise the text is rewritten right away.
void TargetUpdater::Reset() {
    currentTarget = 0;
    if (Showing()) {
        StopRoutine(showingRoutine);
        Trigger("hide");
        showingRoutine = {};
    } else {
        UpdateTarget();
    }
}

void TargetUpdater::UpdateTarget() {
    if (content) content->SetText(std::to_string(currentTarget) + "/" + std::to_string(maxTarget));
}

void TargetUpdater::OnDisable() {
    StopRoutine(showingRoutine);
    showingRoutine = {};
}

bool TargetUpdater::Showing() const {
    return showingRoutine && engine::Routines::Get().IsRunning(showingRoutine);
}

void TargetUpdater::Trigger(const char* name) {
    if (animator) animator->SetTrigger(name);
}

engine::Routine TargetUpdater::StartShowingProgress() {
    // The component may be destroyed while the routine is suspended, so members are reached
    // through self after a wait.
    engine::Ref<TargetUpdater> self(this);
    Trigger("show");
    while (self && self->ticker < displayTime) {
        self->ticker += engine::Time::deltaTime;
        co_await engine::NextFrame();
    }
    if (!self) co_return;
    self->showingRoutine = {};
    self->Trigger("hide");
}
