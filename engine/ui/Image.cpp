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

const std::vector<Vector2> kWhole = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

std::vector<Vector2> Box(float x0, float y0, float x1, float y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

Vector2 Rotate(Vector2 v, float radians) {
    float c = std::cos(radians), s = std::sin(radians);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// Where a ray from the centre of the unit square leaves it.
Vector2 OnBoundary(Vector2 direction) {
    float m = std::max(std::abs(direction.x), std::abs(direction.y));
    Vector2 p = Vector2{0.5f, 0.5f} + direction * (0.5f / m);
    return glm::clamp(p, Vector2{0, 0}, Vector2{1, 1});
}

std::vector<Vector2> Radial(float amount, int origin, bool clockwise) {
    static const Vector2 kStarts[4] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    Vector2 start = kStarts[std::clamp(origin, 0, 3)];
    // Screen y is up, so a clockwise sweep turns by negative angles.
    float sign = clockwise ? -1.0f : 1.0f;
    float sweep = amount * 2 * std::numbers::pi_v<float>;
    std::vector<Vector2> poly = {{0.5f, 0.5f}, OnBoundary(start)};
    for (int k = 0; k < 4; ++k) {
        float corner = (0.25f + 0.5f * static_cast<float>(k)) * std::numbers::pi_v<float>;
        if (corner >= sweep) break;
        Vector2 p = OnBoundary(Rotate(start, sign * corner));
        poly.push_back({std::round(p.x), std::round(p.y)});
    }
    poly.push_back(OnBoundary(Rotate(start, sign * sweep)));
    if (clockwise) std::reverse(poly.begin(), poly.end());  // keep every polygon counter-clockwise
    return poly;
}

bool IsAxisBox(const std::vector<Vector2>& poly) {
    if (poly.size() != 4) return false;
    return poly[0].y == poly[1].y && poly[1].x == poly[2].x && poly[2].y == poly[3].y &&
           poly[3].x == poly[0].x;
}

Rect Sub(const Rect& r, float x0, float y0, float x1, float y1) {
    return {r.x + x0 * r.width, r.y + y0 * r.height, (x1 - x0) * r.width, (y1 - y0) * r.height};
}

}  // namespace

std::vector<Vector2> Image::FillPolygon() const {
    if (type != Type::Filled) return kWhole;
    float a = std::clamp(fillAmount, 0.0f, 1.0f);
    if (!(a > 0)) return {};
    if (a >= 1) return kWhole;
    switch (fillMethod) {
        case FillMethod::Horizontal:
            return fillOrigin == 1 ? Box(1 - a, 0, 1, 1) : Box(0, 0, a, 1);
        case FillMethod::Vertical:
            return fillOrigin == 1 ? Box(0, 1 - a, 1, 1) : Box(0, 0, 1, a);
        case FillMethod::Radial360:
            return Radial(a, fillOrigin, fillClockwise);
    }
    return kWhole;
}

Rect Image::DrawnRect(Rect r) const {
    if (!preserveAspect || !sprite || sprite->size().x <= 0 || sprite->size().y <= 0 || r.height <= 0)
        return r;
    float aspect = sprite->size().x / sprite->size().y;
    if (r.width / r.height > aspect) {
        float w = r.height * aspect;
        return {r.x + (r.width - w) * 0.5f, r.y, w, r.height};
    }
    float h = r.width / aspect;
    return {r.x, r.y + (r.height - h) * 0.5f, r.width, h};
}

void Image::SetNativeSize() {
    if (auto* rt = rectTransform(); rt && sprite) rt->sizeDelta = sprite->size();
}

void Image::Draw(const GraphicDrawContext& context) const {
    std::vector<Vector2> poly = FillPolygon();
    if (poly.empty()) return;
    Rect r = DrawnRect(context.screenRect);
    Rect uv = sprite ? sprite->uv() : Rect{0, 0, 1, 1};
    QuadDraw q;
    q.color = context.color;
    q.texture = sprite ? sprite->texture() : nullptr;
    q.material = material;
    q.clip = context.clip;
    q.order = context.order;

    if (IsAxisBox(poly)) {
        float x0 = std::min(poly[0].x, poly[2].x), x1 = std::max(poly[0].x, poly[2].x);
        float y0 = std::min(poly[0].y, poly[2].y), y1 = std::max(poly[0].y, poly[2].y);
        q.rect = Sub(r, x0, y0, x1, y1);
        q.uv = Sub(uv, x0, y0, x1, y1);
        Canvas2D::DrawQuad(q);
        return;
    }
    // Canvas2D draws rectangles only: a radial fill goes as one-pixel columns, each covering the polygon's
    // spans at the column's centre, which is exact to the pixel.
    int columns = std::clamp(static_cast<int>(std::ceil(r.width)), 1, 2048);
    std::vector<float> crossings;
    for (int i = 0; i < columns; ++i) {
        float x0 = static_cast<float>(i) / static_cast<float>(columns);
        float x1 = static_cast<float>(i + 1) / static_cast<float>(columns);
        float xc = (x0 + x1) * 0.5f;
        crossings.clear();
        for (size_t k = 0; k < poly.size(); ++k) {
            Vector2 p = poly[k], n = poly[(k + 1) % poly.size()];
            if ((p.x <= xc) != (n.x <= xc)) crossings.push_back(p.y + (xc - p.x) * (n.y - p.y) / (n.x - p.x));
        }
        std::sort(crossings.begin(), crossings.end());
        for (size_t k = 0; k + 1 < crossings.size(); k += 2) {
            q.rect = Sub(r, x0, crossings[k], x1, crossings[k + 1]);
            q.uv = Sub(uv, x0, crossings[k], x1, crossings[k + 1]);
            Canvas2D::DrawQuad(q);
        }
    }
}

}  // namespace engine
