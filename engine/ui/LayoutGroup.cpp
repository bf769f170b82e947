/*
 * Lines up active child widgets along one axis inside a given rectangle. Arrange measures the
 * children, places the block by its free space, then pins both anchors to the bottom-left and
 * stores the measured size in sizeDelta. With equal anchors the next pass measures that same size,
 * so repeated calls are stable.
 */
#include "engine/ui/LayoutGroup.h"

#include <vector>

#include "engine/core/Entity.h"
#include "engine/core/Fields.h"
#include "engine/ui/RectTransform.h"

namespace engine {

ZP_COMPONENT(LayoutGroup, "LayoutGroup") {
    type.Field("axis", &LayoutGroup::axis);
    type.Field("padding", &LayoutGroup::padding);
    type.Field("spacing", &LayoutGroup::spacing);
    type.Field("childAlignment", &LayoutGroup::childAlignment);
}

void LayoutGroup::Arrange(const Rect& rect) {
    struct Child {
        RectTransform* rt;
        Vector2 size;
    };
    std::vector<Child> children;
    Vector2 parentSize{rect.width, rect.height};
    for (Entity* c : entity().children()) {
        if (!c->activeSelf()) continue;
        if (auto* rt = c->GetComponent<RectTransform>())
            children.push_back({rt, (rt->anchorMax - rt->anchorMin) * parentSize + rt->sizeDelta});
    }
    // Also keeps size() - 1 below from wrapping around, as it is unsigned.
    if (children.empty()) return;

    // The value counts row by row, three to a row: 5 gives column 2 and row 1, so alignX 1 and
    // alignY 0.5.
    int a = static_cast<int>(childAlignment);
    float alignX = static_cast<float>(a % 3) * 0.5f;         // 0 left, 1 right
    float alignY = 1.0f - static_cast<float>(a / 3) * 0.5f;  // 1 top, 0 bottom
    bool vertical = axis == LayoutAxis::Vertical;
    float availW = rect.width - padding.x - padding.y;
    float availH = rect.height - padding.z - padding.w;
    float total = spacing * static_cast<float>(children.size() - 1);
    for (const Child& c : children) total += vertical ? c.size.y : c.size.x;

    float left = rect.x + padding.x, bottom = rect.y + padding.w, top = rect.y + rect.height - padding.z;
    // With 100 available, 60 used and alignY 0.5, a column starts 20 below the top. A block that
    // is too long makes the free space negative and, when centred, sticks out equally at both
    // ends.
    float cursor = vertical ? top - (availH - total) * (1 - alignY) : left + (availW - total) * alignX;
    for (const Child& c : children) {
        Vector2 min;
        if (vertical) {
            min = {left + (availW - c.size.x) * alignX, cursor - c.size.y};
            cursor -= c.size.y + spacing;
        } else {
            min = {cursor, bottom + (availH - c.size.y) * alignY};
            cursor += c.size.x + spacing;
        }
        RectTransform& rt = *c.rt;
        rt.anchorMin = rt.anchorMax = {0, 0};
        rt.sizeDelta = c.size;
        // Positions count from the parent's corner to the child's pivot: a pivot of 0.5 on a width
        // of 40 adds 20.
        rt.anchoredPosition = min + rt.pivot * c.size - Vector2{rect.x, rect.y};
    }
}

}  // namespace engine
