#pragma once
// Glyph images packed into shared atlas pages (white, coverage in alpha), made the first time a glyph is
// drawn. Pages are ordinary Texture2D, so any backend uploads them like other textures.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {

class Font;
class Texture2D;

class GlyphAtlas {
public:
    static GlyphAtlas& Get();

    struct Glyph {
        int page = -1;  // -1: nothing to draw (a space, or a glyph that could not be made)
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
        // Placement in pixels from the pen position on the baseline, y up: the image spans
        // [left, left + width] x [top - height, top].
        float left = 0, top = 0, width = 0, height = 0;
    };

    // outline: pixels around the glyph, 0 to kMaxOutline (larger values draw kMaxOutline).
    const Glyph& Find(const Font& font, char32_t codepoint, int pixelSize, int outline = 0);
    const std::vector<std::shared_ptr<Texture2D>>& pages() const { return pages_; }
    void Clear();

    static constexpr int kPageSize = 1024;
    static constexpr int kMaxOutline = 31;

private:
    GlyphAtlas();
    Glyph Make(const Font& font, char32_t codepoint, int pixelSize, int outline);
    bool Place(int w, int h, int& page, int& x, int& y);

    std::unordered_map<uint64_t, Glyph> glyphs_;
    std::vector<std::shared_ptr<Texture2D>> pages_;
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
};

}  // namespace engine
