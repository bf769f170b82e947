#pragma once
// Widens an orthographic camera on screens narrower than 9:16, so a level laid out for 9:16 keeps its
// sides in view; wider screens keep the size. Done once, at start.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/Camera.h"

class CameraScale : public engine::Component {
public:
    float _startSize = 6;
    engine::Ref<engine::Camera> _mainCamera;

    // The size for a screen: startSize stretched by how much narrower than 9:16 it is.
    static float FittedSize(float startSize, float screenWidth, float screenHeight);

    void Start() override;
};
