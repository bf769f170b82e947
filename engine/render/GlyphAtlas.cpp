/*
 * Renders font glyphs on first request, packs them into shared texture pages and remembers where
 * each one went. Find is the way in: on a miss, Make renders the character, has Place reserve a
 * rectangle, copies the pixels there and works out the quad offsets and texture coordinates.
 * Cached glyphs hold page indices, so Clear drops cache, pages and shelf position together. That
 * happens on a world reset and when the page limit is reached, so a reference from Find must not
 * be kept across either.
 */
#include "engine/render/GlyphAtlas.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/core/World.h"
#include "engine/render/Font.h"
#include "engine/render/Texture2D.h"

namespace engine {
namespace {

constexpr int kPadding = 1;
constexpr size_t kMaxPages = 8;

// Bits 0-20 hold the character (enough for any Unicode code point), 29-33 the outline, 34-43 the
// size, and the font id starts at 44.
uint64_t Key(const Font& font, char32_t cp, int size, int outline) {
    return (static_cast<uint64_t>(font.id()) << 44) ^ (static_cast<uint64_t>(size & 0x3ff) << 34) ^
           (static_cast<uint64_t>(outline & 0x1f) << 29) ^ static_cast<uint64_t>(cp & 0x1fffff);
}

// Alpha coverage of a rendered glyph, with the box of its non-empty pixels.
struct Coverage {
    std::vector<uint8_t> alpha;
    int w = 0, h = 0;
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;  // inclusive box, rows top-down
};

// On failure the box is still inverted (x1 = -1, x0 = 0), so Make treats the result as a blank
// glyph.
Coverage Render(TTF_Font* f, char32_t cp) {
    Coverage c;
    SDL_Surface* s = TTF_RenderGlyph32_Blended(f, cp, SDL_Color{255, 255, 255, 255});
    if (!s) return c;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!rgba) return c;
    c.w = rgba->w;
    c.h = rgba->h;
    c.alpha.resize(static_cast<size_t>(c.w) * c.h);
    // The minimum starts past the last column so that the first covered pixel sets it; an empty
    // image leaves x0 above x1.
    c.x0 = c.w;
    c.y0 = c.h;
    SDL_LockSurface(rgba);
    for (int y = 0; y < c.h; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch;
        for (int x = 0; x < c.w; ++x) {
            uint8_t a = row[x * 4 + 3];
            c.alpha[static_cast<size_t>(y) * c.w + x] = a;
            if (a) {
                c.x0 = std::min(c.x0, x);
                c.y0 = std::min(c.y0, y);
                c.x1 = std::max(c.x1, x);
                c.y1 = std::max(c.y1, y);
            }
        }
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return c;
}

}  // namespace

GlyphAtlas& GlyphAtlas::Get() {
    // Never deleted, so the pointer captured by the reset callback stays valid until the process
    // ends.
    static GlyphAtlas* atlas = new GlyphAtlas();
    return *atlas;
}

GlyphAtlas::GlyphAtlas() {
    World::Get().onReset.Add([this] { Clear(); });
}

void GlyphAtlas::Clear() {
    glyphs_.clear();
    pages_.clear();
    shelfX_ = shelfY_ = shelfHeight_ = 0;
}

// Fills a shelf left to right, then opens the next one at the height of the tallest glyph so far.
// A 10 by 12 glyph moves shelfX_ on by 11 and makes the shelf at least 13 high.
bool GlyphAtlas::Place(int w, int h, int& page, int& x, int& y) {
    if (w + kPadding > kPageSize || h + kPadding > kPageSize) return false;
    if (pages_.empty() || shelfX_ + w + kPadding > kPageSize) {
        shelfX_ = 0;
        shelfY_ += shelfHeight_;
        shelfHeight_ = 0;
    }
    if (pages_.empty() || shelfY_ + h + kPadding > kPageSize) {
        if (pages_.size() >= kMaxPages) {
            // Full: start over rather than grow without bound; glyphs are remade on demand.
            Clear();
        }
        auto t = std::make_shared<Texture2D>(kPageSize, kPageSize, Color{1, 1, 1, 0});
        t->name = "GlyphAtlas" + std::to_string(pages_.size());
        t->wrapMode = TextureWrapMode::Clamp;
        pages_.push_back(t);
        shelfX_ = shelfY_ = shelfHeight_ = 0;
    }
    page = static_cast<int>(pages_.size()) - 1;
    x = shelfX_;
    y = shelfY_;
    shelfX_ += w + kPadding;
    shelfHeight_ = std::max(shelfHeight_, h + kPadding);
    return true;
}

GlyphAtlas::Glyph GlyphAtlas::Make(const Font& font, char32_t cp, int size, int outline) {
    Glyph g;
    auto* plainFont = static_cast<TTF_Font*>(font.Handle(size, 0));
    if (!plainFont) return g;
    Coverage plain = Render(plainFont, cp);
    if (plain.x1 < plain.x0) return g;  // blank (a space)
    Coverage c = plain;
    // Example: a plain box over columns 2-9 has its centre at 5.5, an outlined one over 2-13 at
    // 7.5, so offsetX is -2 and the outline sticks out 2 pixels on each side.
    float offsetX = 0, offsetY = 0;
    if (outline > 0) {
        auto* outlined = static_cast<TTF_Font*>(font.Handle(size, outline));
        if (!outlined) return g;
        c = Render(outlined, cp);
        if (c.x1 < c.x0) return g;
        // The outline grows the image on every side: centre it on the plain glyph.
        offsetX = (plain.x0 + plain.x1) * 0.5f - (c.x0 + c.x1) * 0.5f;
        offsetY = (plain.y0 + plain.y1) * 0.5f - (c.y0 + c.y1) * 0.5f;
    }
    int w = c.x1 - c.x0 + 1, h = c.y1 - c.y0 + 1;
    int page = 0, px = 0, py = 0;
    if (!Place(w, h, page, px, py)) return g;
    // Into the page, rows bottom-up like all textures.
    std::vector<uint8_t> block(static_cast<size_t>(w) * h * 4, 255);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            block[(static_cast<size_t>(h - 1 - y) * w + x) * 4 + 3] =
                c.alpha[static_cast<size_t>(c.y0 + y) * c.w + c.x0 + x];
    pages_[page]->SetPixels32(px, py, w, h, block.data());

    // The rendered image's origin is the pen position (shifted left by a negative bearing) at the ascent
    // line.
    int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
    TTF_GlyphMetrics32(plainFont, cp, &minx, &maxx, &miny, &maxy, &adv);
    float originX = static_cast<float>(std::min(0, minx));
    float ascent = static_cast<float>(TTF_FontAscent(plainFont));
    g.page = page;
    g.left = originX + c.x0 + offsetX;
    // Image rows count down but top counts up from the baseline: ascent 20 with the first covered
    // row at 5 gives 15.
    g.top = ascent - (c.y0 + offsetY);
    g.width = static_cast<float>(w);
    g.height = static_cast<float>(h);
    const float inv = 1.0f / kPageSize;
    g.u0 = px * inv;
    // Page rows run bottom-up, so v0 is the glyph's lower edge and v1 its upper.
    g.v0 = py * inv;
    g.u1 = (px + w) * inv;
    g.v1 = (py + h) * inv;
    return g;
}

const GlyphAtlas::Glyph& GlyphAtlas::Find(const Font& font, char32_t cp, int size, int outline) {
    outline = std::clamp(outline, 0, kMaxOutline);  // the key keeps five bits of it
    uint64_t key = Key(font, cp, size, outline);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
    size_t pagesBefore = pages_.size();
    // Built before the map is touched, because Make can empty glyphs_ through Place.
    Glyph g = Make(font, cp, size, outline);
    // Make may have started the atlas over; earlier entries then point at pages that are gone.
    if (pages_.size() < pagesBefore) glyphs_.clear();
    // Blank and failed glyphs are stored too, so they are not rendered again on each request.
    return glyphs_[key] = g;
}

}  // namespace engine
