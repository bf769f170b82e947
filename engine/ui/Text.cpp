/*
 * Measures and draws a string through Canvas2D. The preferred sizes are measured with the plain
 * fontSize, in canvas units, while Draw multiplies the font size and outline width by the
 * context's pixelsPerUnit to get screen pixels. The outline comes from the component when its own
 * width is positive; otherwise the material may supply the width and colour.
 */
#include "engine/ui/Text.h"

#include <algorithm>

#include "engine/core/Entity.h"
#include "engine/core/Fields.h"
#include "engine/render/AssetFields.h"
#include "engine/render/Canvas2D.h"
#include "engine/ui/RectTransform.h"

namespace engine {

ZP_COMPONENT(Text, "Text") {
    type.Base<Graphic>();
    type.Field("text", &Text::text);
    type.Field("font", &Text::font);
    type.Field("fontSize", &Text::fontSize);
    type.Field("alignment", &Text::alignment);
    type.Field("horizontalOverflow", &Text::horizontalOverflow);
    type.Field("lineSpacing", &Text::lineSpacing);
    type.Field("outlineWidth", &Text::outlineWidth);
    type.Field("outlineColor", &Text::outlineColor);
    type.Method("SetText", &Text::SetText);
}

namespace {

float WrapWidth(const Text& t) {
    // Zero means no wrap width; it is also the answer when there is no RectTransform to take a
    // width from.
    if (t.horizontalOverflow != HorizontalWrapMode::Wrap) return 0;
    const RectTransform* rt = t.rectTransform();
    return rt ? rt->rect().width : 0;
}

}  // namespace

// With wrapping on, this measures the text as broken at the current rectangle's width, so it
// depends on the layout as well as the string.
float Text::preferredWidth() const {
    return Canvas2D::MeasureText(text, font, static_cast<float>(fontSize), WrapWidth(*this), lineSpacing)
        .width;
}

float Text::preferredHeight() const {
    return Canvas2D::MeasureText(text, font, static_cast<float>(fontSize), WrapWidth(*this), lineSpacing)
        .height;
}

float Text::EffectiveOutlineWidth() const {
    // The component's width is used as it is, in canvas units. A material value of 0.1 at font
    // size 30 gives 3 units, and a negative one counts as 0.
    if (outlineWidth > 0) return outlineWidth;
    // A material's width is a fraction of the font size, so one outline material suits every text size.
    if (material && material->HasProperty("_OutlineWidth"))
        return std::max(0.0f, material->GetFloat("_OutlineWidth")) * static_cast<float>(fontSize);
    return 0;
}

Color Text::EffectiveOutlineColor() const {
    // Tests outlineWidth as EffectiveOutlineWidth does, so a component that sets its own width
    // also keeps its own colour.
    if (outlineWidth <= 0 && material && material->HasProperty("_OutlineColor"))
        return material->GetColor("_OutlineColor");
    return outlineColor;
}

void Text::Draw(const GraphicDrawContext& context) const {
    if (text.empty() || fontSize <= 0) return;
    // Values outside the nine alignments are pulled to the nearest end, which keeps the column and
    // row below within 0..2.
    int a = std::clamp(static_cast<int>(alignment), 0, 8);
    TextDraw d;
    d.rect = context.screenRect;
    d.font = font;
    d.size = static_cast<float>(fontSize) * context.pixelsPerUnit;
    d.color = context.color;
    // The remainder by 3 is the column and the quotient the row, counted from the top; y points
    // up, so row 0 gives alignY 1. Alignment 5 is column 2, row 1: alignX 1, alignY 0.5.
    d.alignX = static_cast<float>(a % 3) * 0.5f;
    d.alignY = 1.0f - static_cast<float>(a / 3) * 0.5f;
    d.wrap = horizontalOverflow == HorizontalWrapMode::Wrap;
    d.lineSpacing = lineSpacing;
    d.outlineWidth = EffectiveOutlineWidth() * context.pixelsPerUnit;
    Color oc = EffectiveOutlineColor();
    oc.a *= context.color.a;  // the outline fades with the text
    d.outlineColor = oc;
    d.clip = context.clip;
    d.order = context.order;
    Canvas2D::DrawText(text, d);
}

}  // namespace engine
