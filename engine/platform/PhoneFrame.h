#pragma once
// Where the phone-shaped game sits in a window of any size, and how big a window opens: the game keeps its
// phone shape (scaled by the smaller of the two ratios, centred, bars on the other sides), so its layout and
// its clicks stay the phone's whatever the window. Plain arithmetic, no SDL.
namespace engine {

struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The largest rectangle of shape shapeW:shapeH inside outerW x outerH, centred (at least 1 x 1).
PixelRect FitShape(int outerW, int outerH, int shapeW, int shapeH);

struct WindowPlacement {
    PixelRect usable;  // the display's usable area (without panels and docks), screen pixels
    int borderTop = 0, borderLeft = 0, borderBottom = 0, borderRight = 0;  // the window manager's frame
    int shapeW = 540, shapeH = 1170;                                       // the phone's logical size
    int rememberedW = 0, rememberedH = 0;  // the size the player last gave the window; 0: none
};

// The window's client rectangle at opening: the remembered size when the player set one (shrunk, keeping its
// shape, if it no longer fits), else the largest phone-shaped size that fits; centred in the usable area with
// its frame, never off it.
PixelRect OpeningRect(const WindowPlacement& placement);

}  // namespace engine
