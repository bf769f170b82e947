#pragma once
// A UTF-8 text in a rectangle: font by name (characters the font lacks come from its fallback fonts), size in
// canvas units, alignment in the rectangle, word wrap at the rectangle's width, and an outline either given
// here (canvas units) or by the material ("_OutlineWidth" as a fraction of the font size, "_OutlineColor"),
// which is how a language's outline material reaches the widget.
#include <memory>
#include <string>

#include "engine/core/PlainData.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Font;

enum class TextAnchor : int32_t {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};

enum class HorizontalWrapMode : int32_t { Wrap = 0, Overflow = 1 };

class Text : public Graphic {
public:
    std::string text;
    std::shared_ptr<Font> font;  // null: the default font (DejaVu Sans, with Noto Sans behind it)
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    float lineSpacing = 1;
    float outlineWidth = 0;  // canvas units; 0: the material's, if any
    Color outlineColor = Color::Black();

    // For data bindings (a button's onClick can call "SetText").
    void SetText(std::string value) { text = std::move(value); }

    // Size of the laid-out text in canvas units (wrapped at the rectangle's width when wrapping).
    float preferredWidth() const;
    float preferredHeight() const;
    // Outline actually used: this widget's, else the material's.
    float EffectiveOutlineWidth() const;
    Color EffectiveOutlineColor() const;

    void Draw(const GraphicDrawContext& context) const override;
};

}  // namespace engine

ZP_ENUM(engine::TextAnchor, "TextAnchor") {
    e.Value("UpperLeft", engine::TextAnchor::UpperLeft);
    e.Value("UpperCenter", engine::TextAnchor::UpperCenter);
    e.Value("UpperRight", engine::TextAnchor::UpperRight);
    e.Value("MiddleLeft", engine::TextAnchor::MiddleLeft);
    e.Value("MiddleCenter", engine::TextAnchor::MiddleCenter);
    e.Value("MiddleRight", engine::TextAnchor::MiddleRight);
    e.Value("LowerLeft", engine::TextAnchor::LowerLeft);
    e.Value("LowerCenter", engine::TextAnchor::LowerCenter);
    e.Value("LowerRight", engine::TextAnchor::LowerRight);
}
ZP_ENUM(engine::HorizontalWrapMode, "HorizontalWrapMode") {
    e.Value("Wrap", engine::HorizontalWrapMode::Wrap);
    e.Value("Overflow", engine::HorizontalWrapMode::Overflow);
}
