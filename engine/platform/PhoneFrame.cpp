/*
 * Pure rectangle arithmetic with no state: OpeningRect takes the frame's borders off the usable
 * area and asks FitShape for a size when none is remembered or the remembered one is too big. It
 * uses only the width and height of that answer and does the centring itself.
 */
#include "engine/platform/PhoneFrame.h"

#include <algorithm>
#include <cmath>

namespace engine {

PixelRect FitShape(int outerW, int outerH, int shapeW, int shapeH) {
    outerW = std::max(1, outerW);
    outerH = std::max(1, outerH);
    if (shapeW <= 0 || shapeH <= 0) return {0, 0, outerW, outerH};
    // Shape 540 x 1170 in 1080 x 1170 gives ratios 2 and 1, so scale 1 and a frame at x = 270.
    double scale = std::min(static_cast<double>(outerW) / shapeW, static_cast<double>(outerH) / shapeH);
    int w = std::clamp(static_cast<int>(std::lround(shapeW * scale)), 1, outerW);
    int h = std::clamp(static_cast<int>(std::lround(shapeH * scale)), 1, outerH);
    return {(outerW - w) / 2, (outerH - h) / 2, w, h};
}

PixelRect OpeningRect(const WindowPlacement& p) {
    // The client area may use what the frame leaves of the usable area.
    int roomW = std::max(1, p.usable.w - p.borderLeft - p.borderRight);
    int roomH = std::max(1, p.usable.h - p.borderTop - p.borderBottom);
    int w = 0, h = 0;
    if (p.rememberedW > 0 && p.rememberedH > 0) {
        w = p.rememberedW;
        h = p.rememberedH;
        if (w > roomW || h > roomH) {
            PixelRect fit = FitShape(roomW, roomH, w, h);
            w = fit.w;
            h = fit.h;
        }
    } else {
        PixelRect fit = FitShape(roomW, roomH, p.shapeW, p.shapeH);
        w = fit.w;
        h = fit.h;
    }
    int x = p.usable.x + p.borderLeft + (roomW - w) / 2;
    int y = p.usable.y + p.borderTop + (roomH - h) / 2;
    return {x, y, w, h};
}

}  // namespace engine
