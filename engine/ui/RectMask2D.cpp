/*
 * Finds the overlap of two rectangles from their corners.
 */
#include "engine/ui/RectMask2D.h"

#include <algorithm>

#include "engine/core/Fields.h"

namespace engine {

ZP_COMPONENT(RectMask2D, "RectMask2D") {}

Rect RectMask2D::Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    // Disjoint spans give size 0, not a negative one: 0..10 and 20..30 yield x0 20, x1 10, width
    // 0.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

}  // namespace engine
