#pragma once
// A screen-space canvas: the root of a widget tree, drawn over every camera. Canvases draw in sortingOrder
// (higher on top), their widgets in hierarchy order (later on top). With ScaleWithScreenSize a layout made
// for referenceResolution keeps its proportions on any window: canvas units are window pixels /
// scaleFactor().
//
// A canvas under another canvas is part of it, unless overrideSorting gives it its own sortingOrder.
//
// A WorldSpace canvas (renderMode 2) is a widget tree placed in the world instead: a digit sign or a
// progress ring above a character. Its size is its RectTransform's sizeDelta in canvas units, its pivot sits
// at the entity and the entity's transform takes canvas units into the world (a scale of 0.01 makes 100
// units a metre); faceCamera turns it to each camera that draws it. Its widgets are drawn in the 3D pass
// (transparent, sorted by sortingOrder then distance, tested against the scene's depth), RectMask2D clips
// them there too, and they do not catch the pointer.
//
//   {"name": "Sign", "position": [0, 2.2, 0], "scale": 0.01,
//    "components": [{"type": "RectTransform", "sizeDelta": [120, 120]},
//                   {"type": "Canvas", "renderMode": 2, "faceCamera": true}],
//    "children": [...widgets, as on a screen canvas...]}
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/DrawItem.h"

namespace engine {

class Camera;

enum class CanvasScaleMode : int32_t { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };
enum class CanvasRenderMode : int32_t { ScreenSpaceOverlay = 0, WorldSpace = 2 };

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
    // Submits every canvas's widgets to Canvas2D (the renderer calls this through Canvas2D::onDraw).
    static void DrawAll();

    void OnEnable() override;
    void OnDisable() override;

private:
    std::unique_ptr<WorldCanvasMesh> world_;
};

}  // namespace engine
