#pragma once
// The three stacks of views, bottom to top on screen. Data names a layer by name ("OVERLAY") or number.
#include <cstdint>

#include "engine/core/PlainData.h"

enum class UILayer : int32_t {
    BACKGROUND = 0,  // no view of the app goes there
    FOREGROUND = 1,  // game view, HUD, result, settings, update
    OVERLAY = 2,     // splash and rating, above everything
    COUNT = 3,
};

ZP_ENUM(UILayer, "UI.UILayer") {
    e.Value("BACKGROUND", UILayer::BACKGROUND);
    e.Value("FOREGROUND", UILayer::FOREGROUND);
    e.Value("OVERLAY", UILayer::OVERLAY);
}

constexpr int UILayerCount = static_cast<int>(UILayer::COUNT);
