/*
 * Turns UTF-8 text into lines of placed glyphs. Make decodes the bytes, then walks the characters
 * with a pen position x, asks the font chain who can draw each one, and wraps when the pen would
 * pass the width limit. Glyph positions restart from 0 on each line, and the block's width and
 * height are worked out once the last line is closed. Glyphs hold plain font pointers, so a layout
 * does not keep its fonts alive.
 */
#include "engine/render/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Font.h"

namespace engine {

// On a bad sequence only one byte is skipped, so decoding picks up again at the next valid lead
// byte.
std::u32string TextLayout::DecodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        auto b = static_cast<unsigned char>(s[i]);
        // The top bits of the lead byte give the length: 0xE2 >> 4 is 14, so three bytes. A stray
        // continuation byte such as 0x80 matches no case and gets 0, which is malformed.
        int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1f) : len == 3 ? (b & 0x0f) : (b & 0x07);
        bool ok = len > 0 && i + len <= s.size();
        for (int k = 1; ok && k < len; ++k) {
            auto c = static_cast<unsigned char>(s[i + k]);
            if ((c >> 6) != 2)
                ok = false;
            else
                cp = (cp << 6) | (c & 0x3f);
        }
        // Overlong forms, surrogates and values past U+10FFFF are malformed too.
        static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
        // The bytes C0 80 decode to 0 with len 2, below kMin[2] = 0x80, so they are refused as
        // overlong.
        if (ok && (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += len;
    }
    return out;
}

namespace {

constexpr int kMaxFonts = 32;  // fonts searched for one character, loops and repeats left out

// Depth first through a font's fallbacks; a font met twice (a chain that loops back) is not searched again.
const Font* SearchChain(const Font& font, char32_t cp, const Font** seen, int& seenCount) {
    for (int i = 0; i < seenCount; ++i)
        if (seen[i] == &font) return nullptr;
    // A full list ends the search as a miss, which also bounds the recursion depth.
    if (seenCount == kMaxFonts) return nullptr;
    seen[seenCount++] = &font;
    if (font.HasGlyph(cp)) return &font;
    for (const auto& f : font.fallbackFonts)
        if (f)
            if (const Font* hit = SearchChain(*f, cp, seen, seenCount)) return hit;
    return nullptr;
}

}  // namespace

// Both searches share one seen list, so a default font already reached through the fallbacks is
// not searched twice and the limit covers the two together.
const Font* TextLayout::FindFontFor(const Font& font, char32_t cp) {
    const Font* seen[kMaxFonts];
    int seenCount = 0;
    if (const Font* hit = SearchChain(font, cp, seen, seenCount)) return hit;
    if (auto def = Font::Default())
        if (const Font* hit = SearchChain(*def, cp, seen, seenCount)) return hit;
    return Font::LastResort(cp);
}

const Font* TextLayout::FontFor(const Font& font, char32_t cp) {
    const Font* hit = FindFontFor(font, cp);
    return hit ? hit : &font;
}

TextLayout TextLayout::Make(std::string_view utf8, const std::shared_ptr<Font>& fontIn, float size,
                            float maxWidth, float lineSpacing) {
    TextLayout out;
    std::shared_ptr<Font> font = fontIn ? fontIn : Font::Default();
    out.pixelSize = std::clamp(static_cast<int>(std::lround(size)), 1, 1000);
    // Without a font the result has a pixel size but no lines.
    if (!font) return out;
    const float px = static_cast<float>(out.pixelSize);
    out.lineHeight = font->LineHeight(px) * std::max(0.0f, lineSpacing);
    out.ascent = font->Ascent(px);

    std::u32string text = DecodeUtf8(utf8);
    if (text.empty()) return out;
    out.lines.emplace_back();
    const Font* prevFont = nullptr;
    char32_t prev = 0;
    float x = 0;
    std::vector<float> advances;  // of the current line's glyphs
    auto finishLine = [&](Line& line, const std::vector<float>& adv) {
        float w = 0;
        // The width is the furthest right edge of a non-space glyph, so spaces at a line's end
        // don't shift centred or right-aligned text.
        for (size_t i = 0; i < line.glyphs.size(); ++i)
            if (line.glyphs[i].codepoint != U' ') w = std::max(w, line.glyphs[i].x + adv[i]);
        line.width = w;
    };

    for (char32_t cp : text) {
        if (cp == U'\r') continue;
        if (cp == U'\n') {
            finishLine(out.lines.back(), advances);
            out.lines.emplace_back();
            advances.clear();
            x = 0;
            // Kerning must not reach across a line break.
            prevFont = nullptr;
            continue;
        }
        if (cp == U'\t') cp = U' ';
        const Font* f = FindFontFor(*font, cp);
        if (!f) {
            if (cp != U' ') ++out.missingGlyphs;
            f = font.get();
        }
        // Kerning pairs mean something only within one font, so a change to or from a fallback
        // adds none.
        if (prevFont == f) x += f->Kerning(prev, cp, px);
        float adv = f->Advance(cp, px);
        Line& line = out.lines.back();
        // A line with no glyphs takes the character even if it is too wide, so each line makes
        // progress. Spaces don't trigger a wrap.
        if (maxWidth > 0 && cp != U' ' && x + adv > maxWidth && !line.glyphs.empty()) {
            // Break after the last space when there is one, else before this character.
            size_t cut = line.glyphs.size();
            for (size_t i = line.glyphs.size(); i-- > 0;)
                if (line.glyphs[i].codepoint == U' ') {
                    cut = i + 1;
                    break;
                }
            Line next;
            std::vector<float> nextAdv;
            // With 10-pixel advances, no kerning and maxWidth 50, the e of "ab cde" would end at
            // 60. The cut falls after the space, shift is 30, c and d move to 0 and 10, and e
            // lands at 20.
            float shift = cut < line.glyphs.size() ? line.glyphs[cut].x : x;
            for (size_t i = cut; i < line.glyphs.size(); ++i) {
                Glyph g = line.glyphs[i];
                g.x -= shift;
                next.glyphs.push_back(g);
                nextAdv.push_back(advances[i]);
            }
            line.glyphs.resize(cut);
            advances.resize(cut);
            finishLine(line, advances);
            x -= shift;
            out.lines.push_back(std::move(next));
            advances = std::move(nextAdv);
        }
        // The line is fetched again because the push_back above may have moved the lines, leaving
        // the earlier reference dangling.
        out.lines.back().glyphs.push_back({f, cp, x});
        advances.push_back(adv);
        x += adv;
        prevFont = f;
        prev = cp;
    }
    finishLine(out.lines.back(), advances);
    for (auto& l : out.lines) out.width = std::max(out.width, l.width);
    out.height = out.lineHeight * static_cast<float>(out.lines.size());
    return out;
}

}  // namespace engine
