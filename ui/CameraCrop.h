#pragma once
// Letterboxes or pillarboxes a camera to a target ratio (width / height) inside the screen: the viewport
// keeps the target's shape, centred, and the rest of the window stays unpainted by this camera.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/Camera.h"

class CameraCrop : public engine::Component {
public:
    engine::Ref<engine::Camera> _camera;

    // The normalised viewport (x, y, width, height) that shows targetRatio inside screenRatio. Ratios that
    // are not positive numbers give the whole screen.
    static engine::Rect CropRect(float screenRatio, float targetRatio);

    void UpdateCrop(float screenRatio, float targetRatio);
    void ResetCrop();

    void Awake() override;
};
