#pragma once
// This moment's widgets in drawing order: canvases by order (stable), each canvas's widgets in hierarchy
// order. Drawing walks it forwards, pointer ray casts backwards (top-most first). Layout groups arrange their
// children while it is built, so what is drawn and what is hit agree.
#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Canvas;
class Graphic;

struct UIDrawItem {
    Graphic* graphic = nullptr;
    Rect canvasRect;  // root canvas units
    float pixelsPerUnit = 1;
    float groupAlpha = 1;
    bool blocksRaycasts = true;
    std::optional<Rect> clip;  // screen pixels
    int order = 0;

    Rect screenRect() const {
        return {canvasRect.x * pixelsPerUnit, canvasRect.y * pixelsPerUnit, canvasRect.width * pixelsPerUnit,
                canvasRect.height * pixelsPerUnit};
    }
};

class UIDrawList {
public:
    static UIDrawList Build();
    // The same into a list the caller keeps: reusing it, a steady UI builds without allocating.
    static void BuildInto(UIDrawList& list);
    // The widgets of one root canvas (a world canvas), in canvas units.
    static void BuildCanvasInto(Canvas& canvas, UIDrawList& list);
    std::vector<UIDrawItem> items;
};

}  // namespace engine
