/*
 * At start, takes the camera beside it, remembers its orthographic size and enlarges that size if
 * the screen is narrow. The size is not recomputed when the window changes later.
 */
#include "ui/CameraScale.h"

#include <cmath>
#include <string>

#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"

ZP_COMPONENT(CameraScale, "UI.CameraScale") {
    type.Field("_startSize", &CameraScale::_startSize);
}

float CameraScale::FittedSize(float startSize, float screenWidth, float screenHeight) {
    if (!(screenWidth > 0) || !(screenHeight > 0)) return startSize;
    // On 1080x2400 the ratio is 0.45, so r = 1.25 and a size of 6 becomes 7.5. On 1920x1080 r is
    // about 0.32 and the size stays.
    float r = 0.5625f / (screenWidth / screenHeight);
    return r >= 1 ? startSize * r : startSize;
}

void CameraScale::Start() {
    _mainCamera = GetComponent<engine::Camera>();
    if (!_mainCamera) {
        engine::Log::Warning("CameraScale on " + name() + " has no camera beside it");
        return;
    }
    // Overwrites any value loaded into the field: the camera's own size is the base.
    _startSize = _mainCamera->orthographicSize;
    int w = engine::Screen::width(), h = engine::Screen::height();
    if (w <= 0 || h <= 0) {
        engine::Log::Warning("CameraScale: screen " + std::to_string(w) + "x" + std::to_string(h) +
                             " has no ratio; camera left as it is");
        return;
    }
    _mainCamera->orthographicSize = FittedSize(_startSize, static_cast<float>(w), static_cast<float>(h));
}
