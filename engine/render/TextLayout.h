#pragma once
// Lines of positioned glyphs for a UTF-8 text in a font at a pixel size: the one layout both measuring and
// drawing use, so what is measured is what is drawn. Characters the font lacks come from its fallback chain,
// one character at a time.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Font;

struct TextLayout {
    struct Glyph {
        const Font* font = nullptr;  // the font that has the glyph (a fallback, maybe)
        char32_t codepoint = 0;
        float x = 0;  // pen position from the line's start, pixels
    };
    struct Line {
        std::vector<Glyph> glyphs;
        float width = 0;
    };

    std::vector<Line> lines;
    float width = 0;       // widest line
    float height = 0;      // lines * lineHeight
    float lineHeight = 0;  // with spacing
    float ascent = 0;
    int pixelSize = 0;
    // Characters (other than spaces and line breaks) that no font of the chain has: drawn as the font's
    // missing-glyph box.
    int missingGlyphs = 0;

    // maxWidth <= 0: no wrapping; otherwise lines break at spaces (or inside a word longer than a line).
    static TextLayout Make(std::string_view utf8, const std::shared_ptr<Font>& font, float size,
                           float maxWidth = 0, float lineSpacing = 1);
    // Malformed bytes become U+FFFD.
    static std::u32string DecodeUtf8(std::string_view utf8);
    // The first font that has the character: font, then each of its fallbacks in order (depth first, each
    // with its own fallbacks), then the default chain, then Debian's script fonts. FindFontFor gives null
    // when none has it, FontFor gives font then.
    static const Font* FindFontFor(const Font& font, char32_t codepoint);
    static const Font* FontFor(const Font& font, char32_t codepoint);
};

}  // namespace engine
