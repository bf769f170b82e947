#pragma once
// Laid-out texts of recent frames, and the glyph quads of a text draw. Most text stays the same from frame to
// frame; laying it out again would allocate every frame. Entries unused for a while are dropped.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Canvas2D.h"
#include "engine/render/TextLayout.h"

namespace engine {

class Texture2D;

class TextLayoutCache {
public:
    const TextLayout& LayoutFor(const std::string& utf8, const TextDraw& text);
    // Call once per drawn frame: ages the entries and drops the old ones.
    void NextFrame();
    size_t size() const { return entries_.size(); }

    // Calls quad(rect, uv, colour, texture page) for every glyph image of the text, outline pass first.
    template <class F>
    static void ForEachGlyph(const TextLayout& layout, const TextDraw& t, F&& quad);

private:
    struct Entry {
        std::string text;
        std::shared_ptr<Font> font;
        float size = 0, maxWidth = 0, lineSpacing = 0;
        TextLayout layout;
        uint64_t lastUsed = 0;
    };
    std::vector<Entry> entries_;
    uint64_t frame_ = 0;
};

}  // namespace engine

#include <algorithm>
#include <cmath>

#include "engine/render/GlyphAtlas.h"

namespace engine {

template <class F>
void TextLayoutCache::ForEachGlyph(const TextLayout& layout, const TextDraw& t, F&& quad) {
    if (layout.lines.empty()) return;
    GlyphAtlas& atlas = GlyphAtlas::Get();
    float blockTop = t.rect.y + layout.height + (t.rect.height - layout.height) * t.alignY;
    int outline = static_cast<int>(std::lround(std::max(0.0f, t.outlineWidth)));
    for (int pass = outline > 0 ? 0 : 1; pass < 2; ++pass) {
        int o = pass == 0 ? outline : 0;
        Color c = pass == 0 ? t.outlineColor : t.color;
        for (size_t li = 0; li < layout.lines.size(); ++li) {
            const auto& line = layout.lines[li];
            float x0 = std::round(t.rect.x + (t.rect.width - line.width) * t.alignX);
            float baseline =
                std::round(blockTop - static_cast<float>(li) * layout.lineHeight - layout.ascent);
            for (const auto& g : line.glyphs) {
                const GlyphAtlas::Glyph& img = atlas.Find(*g.font, g.codepoint, layout.pixelSize, o);
                if (img.page < 0) continue;
                Rect r{x0 + g.x + img.left, baseline + img.top - img.height, img.width, img.height};
                quad(r, Rect{img.u0, img.v0, img.u1 - img.u0, img.v1 - img.v0}, c, atlas.pages()[img.page]);
            }
        }
    }
}

}  // namespace engine
