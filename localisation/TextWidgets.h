#pragma once
// The few operations the localised text and font components need of a text widget, for both kinds: the
// world-space TextRenderer (the "3D" variants) and the UI Text (the "UI" variants).
#include <memory>
#include <string>

#include "engine/render/TextRenderer.h"
#include "engine/ui/Text.h"

namespace TextWidgets {

inline void SetText(engine::TextRenderer& widget, std::string text) {
    widget.text = std::move(text);
}
inline void SetText(engine::Text& widget, std::string text) {
    widget.SetText(std::move(text));
}

inline void SetFont(engine::TextRenderer& widget, std::shared_ptr<engine::Font> font) {
    widget.font = std::move(font);
}
inline void SetFont(engine::Text& widget, std::shared_ptr<engine::Font> font) {
    widget.font = std::move(font);
}

inline void SetSharedMaterial(engine::TextRenderer& widget, std::shared_ptr<engine::Material> material) {
    widget.SetSharedMaterial(std::move(material));
}
inline void SetSharedMaterial(engine::Text& widget, std::shared_ptr<engine::Material> material) {
    widget.material = std::move(material);
}

}  // namespace TextWidgets
