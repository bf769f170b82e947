/*
 * Resolves a widget's rectangle by climbing the parents to a root canvas or the screen, then
 * applying Place for each RectTransform on the way back down. Nothing is cached here, so a query
 * reflects the current fields of all the ancestors and costs a walk through them. Results are in
 * canvas units until screenRect multiplies by the root canvas's scale factor; ScreenToLocal
 * divides by it to go the other way.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>

#include "engine/core/Entity.h"
#include "engine/core/Fields.h"
#include "engine/core/Screen.h"
#include "engine/ui/Canvas.h"

namespace engine {

ZP_COMPONENT(RectTransform, "RectTransform") {
    type.Field("anchorMin", &RectTransform::anchorMin);
    type.Field("anchorMax", &RectTransform::anchorMax);
    type.Field("anchoredPosition", &RectTransform::anchoredPosition);
    type.Field("sizeDelta", &RectTransform::sizeDelta);
    type.Field("pivot", &RectTransform::pivot);
}

namespace {

float SafeDivide(float a, float b) {
    // A widget scaled to zero maps every point to 0, its pivot, instead of to infinity or NaN.
    return b != 0 ? a / b : 0;
}

// The topmost canvas above (or on) an entity: the one whose scale and size the entity lives in.
const Canvas* RootCanvasOf(const Entity& entity) {
    const Canvas* root = nullptr;
    // The climb does not stop at the first canvas: each later hit overwrites root, so the
    // outermost one remains.
    for (const Entity* e = &entity; e; e = e->parent())
        if (const Canvas* c = e->GetComponent<Canvas>()) root = c;
    return root;
}

RectPlacement FullRect(Vector2 size) {
    RectPlacement p;
    p.local = {0, 0, size.x, size.y};
    return p;
}

}  // namespace

Rect RectPlacement::ToCanvas() const {
    Vector2 a = ToCanvas(Vector2{local.x, local.y});
    Vector2 b = ToCanvas(Vector2{local.x + local.width, local.y + local.height});
    // A negative scale swaps the corners, so they are sorted to keep the size positive. Origin
    // 200, scale -1 and local -50..50 give 250 and 150, hence x 150 and width 100.
    Vector2 lo = glm::min(a, b), hi = glm::max(a, b);
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

Vector2 RectPlacement::ToLocal(Vector2 canvasPoint) const {
    Vector2 d = canvasPoint - origin;
    return {SafeDivide(d.x, scale.x), SafeDivide(d.y, scale.y)};
}

RectPlacement RectTransform::Place(const RectPlacement& parent) const {
    const Rect& pr = parent.local;
    Vector2 parentMin{pr.x, pr.y}, parentSize{pr.width, pr.height};
    // Parent 800x600 at 0,0 with anchors (0.5,1), pivot (0.5,1), position (0,-20) and sizeDelta
    // (100,40): lo and hi are both (400,600), the size is (100,40), the pivot lands at (400,580)
    // and local is (-50,-40,100,40), so the top edge is at 580.
    Vector2 lo = parentMin + anchorMin * parentSize;
    Vector2 hi = parentMin + anchorMax * parentSize;
    Vector2 size = hi - lo + sizeDelta;
    const Transform& t = transform();
    Vector2 pivotInParent =
        lo + (hi - lo) * pivot + anchoredPosition + Vector2{t.localPosition.x, t.localPosition.y};

    RectPlacement out;
    // The pivot is still in the parent's frame, so the parent's scale moves it. The widget's own
    // scale goes only into out.scale, which leaves the pivot fixed.
    out.origin = parent.ToCanvas(pivotInParent);
    out.scale = parent.scale * Vector2{t.localScale.x, t.localScale.y};
    out.local = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
    return out;
}

RectPlacement RectTransform::ParentPlacementOf(const Entity& entity) {
    if (const Entity* p = entity.parent()) return PlacementOf(*p);
    return FullRect({static_cast<float>(Screen::width()), static_cast<float>(Screen::height())});
}

RectPlacement RectTransform::PlacementOf(const Entity& entity) {
    // A canvas that is not a root falls through and is placed in its parent like any other widget.
    if (const Canvas* c = entity.GetComponent<Canvas>(); c && c->isRootCanvas()) {
        if (c->renderMode != CanvasRenderMode::WorldSpace) return FullRect(c->size());
        // A world canvas: its own rectangle around its pivot, which sits at the entity.
        RectPlacement p;
        Vector2 size = c->size(), pivot{0.5f, 0.5f};
        if (const auto* rt = entity.GetComponent<RectTransform>()) pivot = rt->pivot;
        p.local = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
        // Origin and scale keep their defaults, so canvas units here are measured from the
        // canvas's own pivot.
        return p;
    }
    RectPlacement parent = ParentPlacementOf(entity);
    if (const auto* rt = entity.GetComponent<RectTransform>()) return rt->Place(parent);
    return parent;
}

float RectTransform::PixelsPerUnit(const Entity& entity) {
    const Canvas* root = RootCanvasOf(entity);
    return root ? root->ScaleFactor() : 1.0f;
}

Rect RectTransform::rect() const {
    return PlacementOf(entity()).local;
}

Rect RectTransform::canvasRect() const {
    return PlacementOf(entity()).ToCanvas();
}

Rect RectTransform::screenRect() const {
    Rect r = canvasRect();
    float k = PixelsPerUnit(entity());
    return {r.x * k, r.y * k, r.width * k, r.height * k};
}

Vector2 RectTransform::ScreenToLocal(Vector2 screen) const {
    float k = PixelsPerUnit(entity());
    // Pixels become canvas units before ToLocal; a factor of zero or less counts as 1 to avoid a
    // bad division.
    return PlacementOf(entity()).ToLocal(screen / (k > 0 ? k : 1.0f));
}

bool RectTransform::ContainsScreenPoint(Vector2 screen) const {
    return screenRect().Contains(screen);
}

void RectTransform::SetSizeWithCurrentAnchors(Vector2 size) {
    Rect parent = ParentPlacementOf(entity()).local;
    // Solves Place's size formula for sizeDelta: a width of 700 with anchors 0..1 in a parent 800
    // wide gives -100. A later change of the parent's size or the anchors changes the rectangle
    // again.
    sizeDelta = size - (anchorMax - anchorMin) * Vector2{parent.width, parent.height};
}

}  // namespace engine
