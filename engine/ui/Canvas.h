#pragma once
// A screen-space canvas: the root of a widget tree, drawn over every camera. Canvases draw in sortingOrder
// (higher on top), their widgets in hierarchy order (later on top). With ScaleWithScreenSize a layout made
// for referenceResolution keeps its proportions on any window: canvas units are window pixels /
// scaleFactor().
//
// A canvas under another canvas is part of it, unless overrideSorting gives it its own sortingOrder.
//
// A WorldSpace canvas ("renderMode": "WorldSpace") is a widget tree placed in the world instead: a digit sign
// or a progress ring above a character. Its size is its RectTransform's sizeDelta in canvas units, its pivot
// sits at the entity and the entity's transform takes canvas units into the world (a scale of 0.01 makes
// 100 units a metre); faceCamera turns it to each camera that draws it. Its widgets are drawn in the 3D pass
// (transparent, sorted by sortingOrder then distance, tested against the scene's depth), RectMask2D clips
// them there too. The pointer reaches its widgets through the cameras' world picking (PointerRaycaster):
// the ray meets the canvas's plane, and the widget there takes the events as on a screen canvas, unless a
// collider lies nearer along the ray.
//
//   {"name": "Sign", "position": [0, 2.2, 0], "scale": 0.01,
//    "components": [{"type": "RectTransform", "sizeDelta": [120, 120]},
//                   {"type": "Canvas", "renderMode": "WorldSpace", "faceCamera": true}],
//    "children": [...widgets, as on a screen canvas...]}
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/PlainData.h"
#include "engine/render/DrawItem.h"

namespace engine {

class Camera;
struct Ray;
struct WorldHit;

enum class CanvasScaleMode : int32_t { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };
// ScreenSpaceCamera draws as the overlay does (over every camera), so data made for it keeps working.
enum class CanvasRenderMode : int32_t { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

struct WorldCanvasMesh;

class Canvas final : public Component {
public:
    Canvas();
    ~Canvas() override;

    CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpaceOverlay;
    bool faceCamera = false;  // world canvases only
    int sortingOrder = 0;
    bool overrideSorting = false;  // nested canvases only
    CanvasScaleMode uiScaleMode = CanvasScaleMode::ScaleWithScreenSize;
    Vector2 referenceResolution{540, 1170};
    // 0 scales with the window's width, 1 with its height; between, a logarithmic blend of both.
    float matchWidthOrHeight = 0;
    float scaleFactor = 1;  // ConstantPixelSize only

    // Window pixels per canvas unit (of the root canvas for a nested one); 1 for world canvases.
    float ScaleFactor() const;
    // The canvas's size in canvas units (the window's size / ScaleFactor(); a world canvas's own size).
    Vector2 size() const;
    bool isRootCanvas() const;
    Canvas* rootCanvas() const;
    // The canvas whose order this one draws in: itself when root or overriding, else its parent's.
    int renderOrder() const;

    // Root screen canvases that are active and enabled, in the order they were enabled (which breaks order
    // ties); world canvases are listed apart.
    static std::vector<Canvas*> RootCanvases();
    static void RootCanvases(std::vector<Canvas*>& out);
    static void WorldCanvases(std::vector<Canvas*>& out);
    // The mesh of a world canvas as drawn this frame (built on first use in a frame), and its draws for a
    // camera.
    const WorldCanvasMesh& BuildWorldMesh();
    void CollectWorld(const Camera& camera, DrawList& out);
    // The topmost raycast-target widget of this world canvas where a ray from camera meets its plane within
    // maxDistance (either side of the canvas counts); hit.entity is that widget's entity.
    bool RaycastWorld(const Camera& camera, const Ray& ray, float maxDistance, WorldHit& hit);
    // Submits every canvas's widgets to Canvas2D (the renderer calls this through Canvas2D::onDraw).
    static void DrawAll();

    void OnEnable() override;
    void OnDisable() override;

private:
    Matrix4 WorldMatrix(const Camera& camera) const;
    WorldCanvasMesh& WorldMesh();

    std::unique_ptr<WorldCanvasMesh> world_;
};

}  // namespace engine

ZP_ENUM(engine::CanvasRenderMode, "RenderMode") {
    e.Value("ScreenSpaceOverlay", engine::CanvasRenderMode::ScreenSpaceOverlay);
    e.Value("ScreenSpaceCamera", engine::CanvasRenderMode::ScreenSpaceCamera);
    e.Value("WorldSpace", engine::CanvasRenderMode::WorldSpace);
}
ZP_ENUM(engine::CanvasScaleMode, "CanvasScaler.ScaleMode") {
    e.Value("ConstantPixelSize", engine::CanvasScaleMode::ConstantPixelSize);
    e.Value("ScaleWithScreenSize", engine::CanvasScaleMode::ScaleWithScreenSize);
}
