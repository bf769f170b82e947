/*
 * Registers cameras with the render system while they are enabled, and converts points between
 * world, viewport (0..1) and screen pixels. The conversions build on each other: pixelRect gives
 * the aspect, the aspect shapes the projection, and projection and view together carry a point
 * either way. The screen variants only remap pixels to and from the viewport rectangle, then hand
 * over to the viewport ones. Nothing is cached, so changes to a field or the transform count from
 * the next call.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Entity.h"
#include "engine/core/LayerField.h"
#include "engine/core/Screen.h"
#include "engine/render/AssetFields.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"

namespace engine {

ZP_COMPONENT(Camera, "Camera") {
    type.Field("orthographic", &Camera::orthographic);
    type.Field("fieldOfView", &Camera::fieldOfView);
    type.Field("orthographicSize", &Camera::orthographicSize);
    type.Field("nearClipPlane", &Camera::nearClipPlane);
    type.Field("farClipPlane", &Camera::farClipPlane);
    type.Field("rect", &Camera::rect);
    type.Field("clearFlags", &Camera::clearFlags);
    type.Field("backgroundColor", &Camera::backgroundColor);
    type.Field("cullingMask", &Camera::cullingMask);
    type.Field("depth", &Camera::depth);
    // Read through the RenderTexture codec of AssetFields.h, so data gives a path or null; that
    // include is needed for this line.
    type.Field("targetTexture", &Camera::targetTexture);
}

void Camera::OnEnable() {
    RenderSystem::Add(RenderSystem::Get().cameras, this);
}
void Camera::OnDisable() {
    // The list holds plain pointers, so a camera has to leave it before it goes away.
    RenderSystem::Remove(RenderSystem::Get().cameras, this);
}

// Takes the first match in the render system's list; depth plays no part when several cameras
// carry the tag.
Camera* Camera::main() {
    for (Camera* c : RenderSystem::Get().cameras)
        if (c->entity().tag == "MainCamera" && c->isActiveAndEnabled()) return c;
    return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    return RenderSystem::Get().SortedCameras();
}

Vector2 Camera::targetSize() const {
    if (targetTexture)
        return {static_cast<float>(targetTexture->width()), static_cast<float>(targetTexture->height())};
    // At least one pixel each way, so a window without area still gives a usable size.
    return {static_cast<float>(std::max(1, Screen::width())),
            static_cast<float>(std::max(1, Screen::height()))};
}

// Clamps the edges rather than the size, so a rectangle hanging over the border loses the outside
// part. With rect {-0.25, 0, 0.5, 1} on 800x600, x runs from 0 to 0.25 and the result is {0, 0,
// 200, 600}.
Rect Camera::pixelRect() const {
    Vector2 size = targetSize();
    float x0 = std::clamp(rect.x, 0.0f, 1.0f), y0 = std::clamp(rect.y, 0.0f, 1.0f);
    float x1 = std::clamp(rect.x + rect.width, 0.0f, 1.0f), y1 = std::clamp(rect.y + rect.height, 0.0f, 1.0f);
    return {x0 * size.x, y0 * size.y, std::max(0.0f, x1 - x0) * size.x, std::max(0.0f, y1 - y0) * size.y};
}

float Camera::aspect() const {
    Rect r = pixelRect();
    // An empty viewport counts as square, which avoids dividing by zero.
    return r.width > 0 && r.height > 0 ? r.width / r.height : 1.0f;
}

Matrix4 Camera::projectionMatrix() const {
    // Keeps the near plane above zero and the far plane beyond it, or the matrix would divide by
    // zero: near 0 and far 0 become 0.0001 and 0.0011.
    float n = std::max(1e-4f, nearClipPlane), f = std::max(n + 1e-3f, farClipPlane);
    if (orthographic) {
        // Half extents: size 5 at aspect 2 shows 20 units across and 10 up.
        float h = orthographicSize, w = h * aspect();
        return glm::ortho(-w, w, -h, h, n, f);
    }
    return glm::perspective(glm::radians(std::clamp(fieldOfView, 0.01f, 179.0f)), aspect(), n, f);
}

Matrix4 Camera::worldToCameraMatrix() const {
    // The camera's frame without scale; z mirrored so it looks down -z as OpenGL expects.
    Matrix4 frame =
        glm::translate(Matrix4(1.0f), transform().position()) * glm::mat4_cast(transform().rotation());
    // The mirror applies after the inverse: a point 3 units ahead sits at z = 3 in the camera's
    // frame and at -3 in view space.
    return glm::scale(Matrix4(1.0f), Vector3{1, 1, -1}) * glm::inverse(frame);
}

Vector3 Camera::ViewportToWorldPoint(Vector3 vp) const {
    // Clip-space depth of a point at the given distance in front of the camera.
    Matrix4 proj = projectionMatrix();
    // Depth is not linear in a perspective projection, so a point on the axis at that distance is
    // projected to find it. All points at that distance share the depth, whatever their x and y.
    Vector4 clip = proj * Vector4{0, 0, -vp.z, 1};
    // In perspective, w equals the distance, so a distance of 0 would divide by zero.
    float ndcZ = clip.w != 0 ? clip.z / clip.w : 0;
    Vector4 ndc{vp.x * 2 - 1, vp.y * 2 - 1, ndcZ, 1};
    Vector4 world = glm::inverse(proj * worldToCameraMatrix()) * ndc;
    return Vector3(world) / world.w;
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    Vector4 view = worldToCameraMatrix() * Vector4(world, 1);
    Vector4 clip = projectionMatrix() * view;
    // Keeps the division finite for points level with the camera.
    float w = std::abs(clip.w) > 1e-12f ? clip.w : 1e-12f;
    // View space looks down -z, so the sign is flipped to make distances ahead positive.
    return {(clip.x / w + 1) * 0.5f, (clip.y / w + 1) * 0.5f, -view.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 s) const {
    Rect r = pixelRect();
    // For a viewport on the right half of an 800 pixel wide target, x = 600 gives (600 - 400) /
    // 400 = 0.5. The minimum keeps an empty viewport from dividing by zero.
    float w = std::max(r.width, 1e-6f), h = std::max(r.height, 1e-6f);
    return ViewportToWorldPoint({(s.x - r.x) / w, (s.y - r.y) / h, s.z});
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    Rect r = pixelRect();
    Vector3 vp = WorldToViewportPoint(world);
    return {r.x + vp.x * r.width, r.y + vp.y * r.height, vp.z};
}

// vp.z is ignored. In perspective the direction comes from two points on the same line of sight,
// one unit apart in depth; orthographic lines of sight are all parallel to forward.
Ray Camera::ViewportPointToRay(Vector3 vp) const {
    Vector3 nearPoint = ViewportToWorldPoint({vp.x, vp.y, nearClipPlane});
    if (orthographic) return Ray(nearPoint, transform().forward());
    Vector3 farPoint = ViewportToWorldPoint({vp.x, vp.y, nearClipPlane + 1});
    return Ray(nearPoint, farPoint - nearPoint);
}

Ray Camera::ScreenPointToRay(Vector3 s) const {
    Rect r = pixelRect();
    float w = std::max(r.width, 1e-6f), h = std::max(r.height, 1e-6f);
    return ViewportPointToRay({(s.x - r.x) / w, (s.y - r.y) / h, 0});
}

}  // namespace engine
