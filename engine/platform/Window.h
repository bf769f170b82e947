#pragma once
// The game's window: an SDL2 window with an OpenGL 3.3 core context, opened on the first frame when the run
// is not headless (hidden when Backends::hidden; SDL_VIDEODRIVER=offscreen draws without any display). Each
// frame it turns mouse events into pointer events (id -1), minimise, restore and focus changes into the
// application's pause and focus (AppLifecycle), and a close request into AppLifecycle::Quit; the
// screen size and SetResolution work against it. World::Reset closes it.
#include <string>

#include "engine/core/Event.h"

namespace engine {

class Window {
public:
    // The open window, or null (headless, not yet opened, or it failed to open).
    static Window* Get();

    int width() const;  // window pixels (the screen size)
    int height() const;
    bool fullScreen() const;
    void SetSize(int width, int height, bool fullScreen);
    void SetTitle(const std::string& title);

    // Keyboard, for the developer console and debug keys: SDL key codes, and typed text (UTF-8).
    Event<int> onKeyDown;
    Event<std::string> onTextInput;

    struct Impl;
    explicit Window(Impl* impl) : impl_(impl) {}

private:
    Impl* impl_;
};

}  // namespace engine
