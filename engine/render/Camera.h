#pragma once
// A camera draws the renderers on the layers of its culling mask into its viewport rectangle of the window
// (or of its target texture), in depth order. Screen points are pixels from the bottom-left of the window (or
// target).
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/core/Math.h"
#include "engine/core/PlainData.h"
#include "engine/core/Ray.h"

namespace engine {

class RenderTexture;

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

class Camera : public Component {
public:
    bool orthographic = false;
    float fieldOfView = 60;      // vertical, degrees
    float orthographicSize = 5;  // half the visible height, world units
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    Rect rect{0, 0, 1, 1};                                       // normalised viewport
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;  // Skybox clears like SolidColor
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1};
    LayerMask cullingMask = -1;  // bit n: layer n is drawn; data may list layer names
    float depth = 0;             // lower draws first
    std::shared_ptr<RenderTexture> targetTexture;

    // The first enabled camera tagged "MainCamera", or null.
    static Camera* main();
    static std::vector<Camera*> allCameras();  // enabled and active, in drawing order

    // Size of what the camera draws on: its target texture or the screen.
    Vector2 targetSize() const;
    Rect pixelRect() const;  // rect in pixels of the target, clamped to it
    float aspect() const;

    Matrix4 projectionMatrix() const;     // OpenGL clip space
    Matrix4 worldToCameraMatrix() const;  // the view: camera at the origin looking down -z
    Matrix4 viewProjectionMatrix() const { return projectionMatrix() * worldToCameraMatrix(); }

    // screen.z is the distance in front of the camera (along its forward).
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    // x, y in screen pixels; z the distance in front of the camera (negative behind it).
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Vector3 WorldToViewportPoint(Vector3 world) const;
    // From the near plane through the screen point (along forward for an orthographic camera).
    Ray ScreenPointToRay(Vector3 screen) const;
    Ray ViewportPointToRay(Vector3 viewport) const;

    bool DrawsLayer(int layer) const { return cullingMask.Contains(layer); }

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine

ZP_ENUM(engine::CameraClearFlags, "CameraClearFlags") {
    e.Value("Skybox", engine::CameraClearFlags::Skybox);
    e.Value("SolidColor", engine::CameraClearFlags::SolidColor);
    e.Value("Depth", engine::CameraClearFlags::Depth);
    e.Value("Nothing", engine::CameraClearFlags::Nothing);
}
