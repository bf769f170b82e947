/*
 * Computes a centred viewport that keeps a target shape and writes it to the camera found on the
 * same entity. Awake looks the camera up; until then, or without one, UpdateCrop and ResetCrop
 * change nothing.
 */
#include "ui/CameraCrop.h"

#include <cmath>
#include <string>

#include "engine/core/Fields.h"
#include "engine/core/Log.h"

ZP_COMPONENT(CameraCrop, "UI.CameraCrop") {
    type.Method("ResetCrop", &CameraCrop::ResetCrop);
}

engine::Rect CameraCrop::CropRect(float screenRatio, float targetRatio) {
    // Written as !(x > 0) because a NaN fails every comparison and would slip past x <= 0.
    if (!(screenRatio > 0) || !(targetRatio > 0) || std::isinf(screenRatio) || std::isinf(targetRatio))
        return {0, 0, 1, 1};
    if (engine::math::Approximately(screenRatio, targetRatio)) return {0, 0, 1, 1};
    // Screen too wide, bars at the sides: ratios 2 and 1 give w = 0.5 and x = 0.25.
    if (screenRatio > targetRatio) {
        float w = targetRatio / screenRatio;
        return {(1 - w) / 2, 0, w, 1};
    }
    // Screen too tall, bars above and below: ratios 0.5 and 1 give h = 0.5 and y = 0.25.
    float h = screenRatio / targetRatio;
    return {0, (1 - h) / 2, 1, h};
}

void CameraCrop::Awake() {
    _camera = GetComponent<engine::Camera>();
    if (!_camera) engine::Log::Warning("CameraCrop on " + name() + " has no camera beside it");
}

void CameraCrop::UpdateCrop(float screenRatio, float targetRatio) {
    if (!(screenRatio > 0) || !(targetRatio > 0) || std::isinf(screenRatio) || std::isinf(targetRatio))
        engine::Log::Warning("CameraCrop: ratios " + std::to_string(screenRatio) + " and " +
                             std::to_string(targetRatio) + " are not sizes; showing the whole screen");
    if (_camera) _camera->rect = CropRect(screenRatio, targetRatio);
}

void CameraCrop::ResetCrop() {
    if (_camera) _camera->rect = {0, 0, 1, 1};
}
