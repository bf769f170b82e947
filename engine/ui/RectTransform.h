#pragma once
// Where a widget sits: a rectangle placed by anchors in its parent's rectangle (or the canvas), in canvas
// units with y up from the canvas's bottom-left. The entity's local position adds to anchoredPosition and its
// local scale scales around the pivot, so animation clips that move or scale a widget's transform move it on
// screen.
//
//   anchors (0,0)-(1,1), sizeDelta (0,0)      fills the parent
//   anchors (0.5,1), pivot (0.5,1), pos (0,-20) hangs 20 units below the parent's top centre
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Canvas;
class Entity;

// A rectangle in the local frame of a widget and how that frame maps to canvas units: canvas = origin + scale
// * local.
struct RectPlacement {
    Vector2 origin{0, 0};  // the widget's pivot in canvas units
    Vector2 scale{1, 1};   // canvas units per local unit (the product of local scales)
    Rect local;            // the widget's rectangle around its pivot
    Rect ToCanvas() const;
    Vector2 ToCanvas(Vector2 localPoint) const { return origin + scale * localPoint; }
    Vector2 ToLocal(Vector2 canvasPoint) const;
};

class RectTransform final : public Component {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 anchoredPosition{0, 0};
    Vector2 sizeDelta{100, 100};
    Vector2 pivot{0.5f, 0.5f};

    // This widget's frame given its parent's.
    RectPlacement Place(const RectPlacement& parent) const;

    // The widget's rectangle around its pivot (x, y negative for a centred pivot).
    Rect rect() const;
    Vector2 size() const { return {rect().width, rect().height}; }
    // The rectangle in canvas units of the root canvas, and in screen pixels (y up, as Input and Canvas2D
    // use).
    Rect canvasRect() const;
    Rect screenRect() const;
    // A screen point (pixels, y up) in this widget's local frame (relative to its pivot).
    Vector2 ScreenToLocal(Vector2 screen) const;
    bool ContainsScreenPoint(Vector2 screen) const;
    // Sets sizeDelta so that the rectangle gets this size with the current anchors.
    void SetSizeWithCurrentAnchors(Vector2 size);

    // The frame of any entity under a canvas: a widget's own, a root canvas's full rectangle, or (for an
    // entity without a RectTransform) its parent's. An entity under no canvas gets a screen-sized frame.
    static RectPlacement PlacementOf(const Entity& entity);
    static RectPlacement ParentPlacementOf(const Entity& entity);
    // Pixels per canvas unit for an entity (its root canvas's scale factor; 1 outside canvases).
    static float PixelsPerUnit(const Entity& entity);
};

}  // namespace engine
