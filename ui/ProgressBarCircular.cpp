#include "ui/ProgressBarCircular.h"

#include <cmath>
#include <string>

#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

ZP_COMPONENT(ProgressBarCircular, "UI.ProgressBarCircular") {
    type.Field("halfFullBar", &ProgressBarCircular::halfFullBar);
    type.Field("MaskUpper", &ProgressBarCircular::MaskUpper);
    type.Field("MaskLower", &ProgressBarCircular::MaskLower);
    type.Field("progressSR", &ProgressBarCircular::progressSR);
    type.Field("progressColor", &ProgressBarCircular::progressColor);
    type.Field("fullColor", &ProgressBarCircular::fullColor);
    type.Method("SetColor", &ProgressBarCircular::SetColor);
    type.Method("SetProgress", &ProgressBarCircular::SetProgress);
}

void ProgressBarCircular::Awake() {
    if (MaskLower) defaultLowerRotation = MaskLower->transform().localRotation;
    if (MaskUpper) defaultUpperRotation = MaskUpper->transform().localRotation;
}

void ProgressBarCircular::SetColor(engine::Color color) {
    for (auto& sprite : progressSR)
        if (sprite) sprite->SetColor(color);
}

void ProgressBarCircular::TurnTo(engine::Entity& mask, float zDegrees) {
    engine::Transform& t = mask.transform();
    t.Rotate({0, 0, zDegrees - t.localEulerAngles().z});
}

// Angles below are counter-clockwise in the ring's plane, from its right. The sweep starts on the left and
// runs through the bottom (the lower half first). A mask at angle a carries a sprite filled clockwise from
// its right edge, so a fill of f covers [a - 360 f, a] of the ring: the lower mask at 360 p + 180 with
// f = p covers [180, 180 + 360 p]; the upper one at 360 (p - 0.5) with f = p - 0.5 covers
// [360, 180 + 360 p], while halfFullBar holds the lower half [180, 360].
void ProgressBarCircular::SetMaskFill(const engine::Ref<engine::Entity>& mask, float amount) {
    if (!mask) return;
    if (auto* sprite = mask->GetComponent<engine::SpriteRenderer>()) sprite->SetFillAmount(amount);
}

void ProgressBarCircular::SetProgress(float p) {
    // A countdown may undershoot a little: below 0 is empty. Not a number is a caller's fault.
    if (std::isnan(p))
        engine::Log::Warning("ProgressBarCircular on " + name() + ": progress is not a number, read as 0");
    if (!(p > 0)) p = 0;
    if (p == 0) {
        if (MaskLower) MaskLower->transform().localRotation = defaultLowerRotation;
        if (MaskUpper) MaskUpper->transform().localRotation = defaultUpperRotation;
        SetColor(progressColor);
        SetMaskFill(MaskLower, 0);
        SetMaskFill(MaskUpper, 0);
    } else {
        if (p >= 1) {
            SetColor(fullColor);
            p = 1;
        }
        if (MaskLower) TurnTo(*MaskLower, p * 360 + DEFAULT_LOWER_ROTATION);
        if (p > 0.5f && MaskUpper) TurnTo(*MaskUpper, (p - 0.5f) * 360);
        // From the half on, halfFullBar shows the lower half and the upper mask the rest.
        SetMaskFill(MaskLower, p < 0.5f ? p : 0);
        SetMaskFill(MaskUpper, p > 0.5f ? p - 0.5f : 0);
    }
    if (halfFullBar) halfFullBar->SetActive(p >= 0.5f);
}
