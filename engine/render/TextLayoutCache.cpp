/*
 * Finds a layout by comparing the inputs that shape it, makes one on a miss, and ages entries by a
 * frame counter.
 */
#include "engine/render/TextLayoutCache.h"

namespace engine {
namespace {
constexpr uint64_t kKeepFrames = 120;
}

const TextLayout& TextLayoutCache::LayoutFor(const std::string& utf8, const TextDraw& t) {
    const float maxWidth = t.wrap ? t.rect.width : 0;
    for (Entry& e : entries_)
        if (e.font == t.font && e.size == t.size && e.maxWidth == maxWidth &&
            e.lineSpacing == t.lineSpacing && e.text == utf8) {
            e.lastUsed = frame_;
            return e.layout;
        }
    // Growing or erasing entries can move them, so use a returned reference before the next
    // LayoutFor or NextFrame.
    entries_.push_back({utf8, t.font, t.size, maxWidth, t.lineSpacing,
                        TextLayout::Make(utf8, t.font, t.size, maxWidth, t.lineSpacing), frame_});
    return entries_.back().layout;
}

void TextLayoutCache::NextFrame() {
    ++frame_;
    // An unused entry goes at an age of 121 to 150 frames.
    if (frame_ % 30 == 0)
        std::erase_if(entries_, [&](const Entry& e) { return frame_ - e.lastUsed > kKeepFrames; });
}

}  // namespace engine
