#pragma once
// A linear bar: its image's fill rises towards the wanted value at one full bar per second and drops at
// once.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Image.h"

class ProgressBar : public engine::Component {
public:
    engine::Ref<engine::Image> maskFill;
    float currentProgress = 0;
    float nextProgress = 0;

    // Above 1 reads as 1, below 0 or not a number as 0.
    void SetPercentage(float percentage, bool forceUpdate = false);
    // For bound calls, which pass one value.
    void SetPercentageNow(float percentage) { SetPercentage(percentage, true); }
    void SetPercentageSmooth(float percentage) { SetPercentage(percentage); }

    void Update() override;

private:
    void Show(float value);
};
