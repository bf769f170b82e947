/*
 * Keeps a shown value and a wanted one: SetPercentage sets the target, and Update moves the shown
 * value up to it by the frame time.
 */
#include "ui/ProgressBar.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

ZP_COMPONENT(ProgressBar, "UI.ProgressBar") {
    type.Field("maskFill", &ProgressBar::maskFill);
    type.Field("currentProgress", &ProgressBar::currentProgress);
    type.Field("nextProgress", &ProgressBar::nextProgress);
    // The bound name leads to the smooth variant, so a rise set through it is animated.
    type.Method("SetPercentage", &ProgressBar::SetPercentageSmooth);
    type.Method("SetPercentageNow", &ProgressBar::SetPercentageNow);
}

void ProgressBar::SetPercentage(float percentage, bool forceUpdate) {
    if (std::isnan(percentage))
        engine::Log::Warning("ProgressBar on " + name() + ": percentage is not a number, read as 0");
    if (!(percentage > 0)) percentage = 0;
    float q = std::min(percentage, 1.0f);
    nextProgress = q;
    // A drop or a forced call skips the animation; a plain rise waits for Update.
    if (currentProgress > q || forceUpdate) {
        currentProgress = q;
        Show(q);
    }
}

void ProgressBar::Update() {
    if (currentProgress < nextProgress) {
        // The minimum prevents overshoot: going from 0.2 to 0.5 takes 0.3 seconds and stops
        // exactly at 0.5.
        currentProgress = std::min(currentProgress + engine::Time::deltaTime, nextProgress);
        Show(currentProgress);
    }
}

void ProgressBar::Show(float value) {
    if (maskFill) maskFill->SetFillAmount(value);
}
