#pragma once
// Lines up the active child widgets of its entity in a row or a column, keeping each child's size, with
// padding, spacing and an alignment for the whole block. It rewrites the children's anchors (to the parent's
// bottom-left) and anchoredPosition each time the UI is drawn or hit, so code sets sizes, not positions, of
// laid-out children.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/PlainData.h"
#include "engine/ui/Text.h"

namespace engine {

enum class LayoutAxis : int32_t { Horizontal = 0, Vertical = 1 };

class LayoutGroup final : public Component {
public:
    LayoutAxis axis = LayoutAxis::Vertical;
    Vector4 padding{0, 0, 0, 0};  // left, right, top, bottom
    float spacing = 0;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    // Places the children inside the parent rectangle (local units of this entity's frame).
    void Arrange(const Rect& rect);
};

}  // namespace engine

ZP_ENUM(engine::LayoutAxis, "LayoutGroup.Axis") {
    e.Value("Horizontal", engine::LayoutAxis::Horizontal);
    e.Value("Vertical", engine::LayoutAxis::Vertical);
}
