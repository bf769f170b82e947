#pragma once
// Development aid for assets/Scenes/DemoViews.json: starts localisation, then shows each listed view in
// turn for `interval` seconds (popping the one before), so one run can photograph them all. The result view
// gets an end text and an enabled "next" as the game view would give it.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

class DemoViewCycle : public engine::Component {
public:
    std::vector<std::string> views;
    float startDelay = 0.5f;
    float interval = 3.0f;
    std::string endTextId = "UI_COMEBACKTOMOROW";

    void Start() override;

private:
    engine::Routine Cycle();
};
