#pragma once
// A screen-space canvas: the root of a widget tree, drawn over every camera. Canvases draw in sortingOrder
// (higher on top), their widgets in hierarchy order (later on top). With ScaleWithScreenSize a layout made
// for referenceResolution keeps its proportions on any window: canvas units are window pixels /
// scaleFactor().
//
// A canvas under another canvas is part of it, unless overrideSorting gives it its own sortingOrder.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

enum class CanvasScaleMode : int32_t { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };

class Canvas final : public Component {
public:
    int sortingOrder = 0;
    bool overrideSorting = false;  // nested canvases only
    CanvasScaleMode uiScaleMode = CanvasScaleMode::ScaleWithScreenSize;
    Vector2 referenceResolution{540, 1170};
    // 0 scales with the window's width, 1 with its height; between, a logarithmic blend of both.
    float matchWidthOrHeight = 0;
    float scaleFactor = 1;  // ConstantPixelSize only

    // Window pixels per canvas unit (of the root canvas for a nested one).
    float ScaleFactor() const;
    // The canvas's size in canvas units (the window's size / ScaleFactor()).
    Vector2 size() const;
    bool isRootCanvas() const;
    Canvas* rootCanvas() const;
    // The canvas whose order this one draws in: itself when root or overriding, else its parent's.
    int renderOrder() const;

    // Root canvases that are active and enabled, in the order they were enabled (which breaks order ties).
    static std::vector<Canvas*> RootCanvases();
    static void RootCanvases(std::vector<Canvas*>& out);
    // Submits every canvas's widgets to Canvas2D (the renderer calls this through Canvas2D::onDraw).
    static void DrawAll();

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
