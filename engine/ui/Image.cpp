/*
 * Draws a coloured rectangle or a sprite, whole or partly filled. Draw gets the visible polygon
 * from Shape and the target from DrawnRect, then takes one of three routes: a single quad for an
 * axis-aligned box, a fan where Canvas2D accepts one, or vertical columns. The quads cut the
 * rectangle and the texture coordinates by the same fractions, so a fill uncovers the picture
 * instead of squeezing it.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/Entity.h"
#include "engine/core/Fields.h"
#include "engine/render/Canvas2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UIFields.h"

namespace engine {

ZP_COMPONENT(Image, "Image") {
    type.Base<Graphic>();
    type.Field("sprite", &Image::sprite);
    type.Field("imageType", &Image::type);  // "type" names the component in data
    type.Field("fillMethod", &Image::fillMethod);
    type.Field("fillOrigin", &Image::fillOrigin);
    type.Field("fillAmount", &Image::fillAmount);
    type.Field("fillClockwise", &Image::fillClockwise);
    type.Field("preserveAspect", &Image::preserveAspect);
    type.Method("SetFillAmount", &Image::SetFillAmount);
    type.Method("SetNativeSize", &Image::SetNativeSize);
}

namespace {

// Cuts out a part given in fractions: 0.25 to 0.75 of a rectangle at x 10, 200 wide, starts at x
// 60 and is 100 wide.
Rect Sub(const Rect& r, float x0, float y0, float x1, float y1) {
    return {r.x + x0 * r.width, r.y + y0 * r.height, (x1 - x0) * r.width, (y1 - y0) * r.height};
}

}  // namespace

FillShape Image::Shape() const {
    // The fill fields are ignored for other types, so a Simple image with fillAmount 0 still shows
    // whole.
    if (type != Type::Filled) return FillShape::Whole();
    return FillShape::Make(fillMethod, fillOrigin, fillAmount, fillClockwise);
}

std::vector<Vector2> Image::FillPolygon() const {
    return Shape().ToVector();
}

Rect Image::DrawnRect(Rect r) const {
    // Each size tested here ends up in a divisor below, directly or through the aspect; without a
    // usable one the rectangle stays as it is.
    if (!preserveAspect || !sprite || sprite->size().x <= 0 || sprite->size().y <= 0 || r.height <= 0)
        return r;
    float aspect = sprite->size().x / sprite->size().y;
    // A 2:1 sprite in 300 by 100 becomes 200 wide with 50 free on each side; in 100 by 100 it
    // becomes 50 high with 25 free above and below.
    if (r.width / r.height > aspect) {
        float w = r.height * aspect;
        return {r.x + (r.width - w) * 0.5f, r.y, w, r.height};
    }
    float h = r.width / aspect;
    return {r.x, r.y + (r.height - h) * 0.5f, r.width, h};
}

void Image::SetNativeSize() {
    // sizeDelta is the whole size only while the anchors coincide; with stretched anchors it is
    // added to the span between them.
    if (auto* rt = rectTransform(); rt && sprite) rt->sizeDelta = sprite->size();
}

void Image::Draw(const GraphicDrawContext& context) const {
    const FillShape shape = Shape();
    if (shape.count == 0) return;
    const auto& poly = shape.points;
    const size_t corners = static_cast<size_t>(shape.count);
    Rect r = DrawnRect(context.screenRect);
    // Without a sprite the full unit square stands in, so the cuts below need no special case.
    Rect uv = sprite ? sprite->uv() : Rect{0, 0, 1, 1};
    QuadDraw q;
    q.color = context.color;
    q.texture = sprite ? sprite->texture() : nullptr;
    q.material = material;
    q.clip = context.clip;
    q.order = context.order;

    if (shape.IsAxisBox()) {
        // Points 0 and 2 are opposite corners; min and max make it irrelevant which comes first.
        float x0 = std::min(poly[0].x, poly[2].x), x1 = std::max(poly[0].x, poly[2].x);
        float y0 = std::min(poly[0].y, poly[2].y), y1 = std::max(poly[0].y, poly[2].y);
        q.rect = Sub(r, x0, y0, x1, y1);
        q.uv = Sub(uv, x0, y0, x1, y1);
        Canvas2D::DrawQuad(q);
        return;
    }
    q.rect = r;
    q.uv = uv;
    // The apex is passed along because a clockwise sweep has it last. On false, the columns below
    // draw the same polygon.
    if (Canvas2D::DrawFan(q, {poly.data(), corners}, shape.centre)) return;  // a world canvas's mesh
    // Canvas2D draws rectangles only: a radial fill goes as one-pixel columns, each covering the polygon's
    // spans at the column's centre, which is exact to the pixel.
    int columns = std::clamp(static_cast<int>(std::ceil(r.width)), 1, 2048);
    // An edge adds at most one crossing and a shape has at most 8 points, so this cannot overflow.
    std::array<float, 8> crossings;
    for (int i = 0; i < columns; ++i) {
        // One column's right edge is computed exactly as the next one's left edge, so they meet
        // without gaps. Beyond 2048 pixels of width, columns are wider than a pixel.
        float x0 = static_cast<float>(i) / static_cast<float>(columns);
        float x1 = static_cast<float>(i + 1) / static_cast<float>(columns);
        float xc = (x0 + x1) * 0.5f;
        size_t found = 0;
        for (size_t k = 0; k < corners; ++k) {
            Vector2 p = poly[k], n = poly[(k + 1) % corners];
            // Counting a point on the line as left of it keeps the number of crossings even when
            // the line meets a corner. Vertical edges fail the test, so the division is never by
            // zero.
            if ((p.x <= xc) != (n.x <= xc)) crossings[found++] = p.y + (xc - p.x) * (n.y - p.y) / (n.x - p.x);
        }
        for (size_t k = 1; k < found; ++k)  // a handful: insertion sort
            for (size_t j = k; j > 0 && crossings[j] < crossings[j - 1]; --j)
                std::swap(crossings[j], crossings[j - 1]);
        // Sorted crossings pair up as bottom and top of a span. Nine tenths clockwise from the
        // left, cut at x 0.1, crosses at about 0, 0.21, 0.5 and 1: two spans with the open wedge
        // between them.
        for (size_t k = 0; k + 1 < found; k += 2) {
            q.rect = Sub(r, x0, crossings[k], x1, crossings[k + 1]);
            q.uv = Sub(uv, x0, crossings[k], x1, crossings[k + 1]);
            Canvas2D::DrawQuad(q);
        }
    }
}

}  // namespace engine
