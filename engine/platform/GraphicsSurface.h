#pragma once
// What the renderer needs from the window: an OpenGL context to draw with and a way to show the frame. The
// window registers itself here; the renderer draws through whichever surface is current (none in headless
// runs). Header-only on purpose: the render module reaches the window without linking the platform module.
#include <cstdint>

namespace engine {

class GraphicsSurface {
public:
    virtual ~GraphicsSurface() = default;
    virtual void MakeCurrent() = 0;
    // Shows the back buffer (after the renderer copied its frame there).
    virtual void Present() = 0;
    // The game's frame in drawable pixels: the part of the window the game draws in.
    virtual int drawableWidth() const = 0;
    virtual int drawableHeight() const = 0;
    // Where that frame sits in the whole back buffer (from its top left), and the back buffer's size; what the
    // frame leaves over are bars.
    virtual int frameX() const { return 0; }
    virtual int frameY() const { return 0; }
    virtual int outputWidth() const { return drawableWidth(); }
    virtual int outputHeight() const { return drawableHeight(); }
    // False for a hidden window: the frame is still drawn (for screenshots) but not shown.
    virtual bool shown() const = 0;

    // Changes whenever a new context is made, so GPU copies made in an older one are known to be gone.
    uint64_t generation() const { return generation_; }

    static GraphicsSurface* Current() { return current(); }
    static void SetCurrent(GraphicsSurface* s) {
        if (s) s->generation_ = ++counter();
        current() = s;
    }

private:
    static GraphicsSurface*& current() {
        static GraphicsSurface* s = nullptr;
        return s;
    }
    static uint64_t& counter() {
        static uint64_t n = 0;
        return n;
    }
    uint64_t generation_ = 0;
};

}  // namespace engine
