/*
 * Opens an SDL window with an OpenGL 3.3 core context and hands it to the engine both as drawing
 * surface and as screen backend. A static initialiser hooks Platform to the world's frame-begin
 * and reset events: the first frame that is not headless opens the window, and each frame then
 * drains SDL's queue into Input, AppLifecycle and the window's key and text events. A reset stores
 * the player's size, unregisters the window and destroys it. Drawing is measured in drawable
 * pixels, the screen and mouse in window pixels, both fitted to one shape.
 */
#include "engine/platform/Window.h"

#include <SDL.h>

#include <cstdio>
#include <memory>
#include <string>

#include "engine/core/AppLifecycle.h"
#include "engine/core/Backends.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/platform/GraphicsSurface.h"
#include "engine/platform/PhoneFrame.h"

namespace engine {

namespace {
// The size the player last gave the window, "WxH".
constexpr const char* REMEMBERED_SIZE_KEY = "window_size";
}  // namespace

struct Window::Impl final : GraphicsSurface, ScreenBackend {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool hidden = false;
    // The game's shape: the phone's logical size, or what SetResolution last asked for.
    int shapeW = 540, shapeH = 1170;
    // A size we asked for ourselves is not the player's choice.
    int askedW = 0, askedH = 0;
    int rememberW = 0, rememberH = 0;
    // The facade points back at this object, so an Impl must stay at one address; Platform moves
    // only the unique_ptr that holds it.
    Window facade{this};

    // The context goes before the window it draws to. Either can be null when Open gave up half
    // way.
    ~Impl() override {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
    }

    // GraphicsSurface
    void MakeCurrent() override {
        if (SDL_GL_GetCurrentContext() != context) SDL_GL_MakeCurrent(window, context);
    }
    void Present() override { SDL_GL_SwapWindow(window); }
    // Computed afresh on each call, so a resize or a new shape shows in the next query without any
    // notification.
    PixelRect FrameInDrawable() const {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window, &w, &h);
        return FitShape(w, h, shapeW, shapeH);
    }
    int drawableWidth() const override { return FrameInDrawable().w; }
    int drawableHeight() const override { return FrameInDrawable().h; }
    int frameX() const override { return FrameInDrawable().x; }
    int frameY() const override { return FrameInDrawable().y; }
    int outputWidth() const override {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window, &w, &h);
        return w;
    }
    int outputHeight() const override {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window, &w, &h);
        return h;
    }
    bool shown() const override { return !hidden; }

    // The game's frame in window pixels: the screen the game sees, and where the mouse lands in it.
    PixelRect FrameInWindow() const {
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        return FitShape(w, h, shapeW, shapeH);
    }

    // ScreenBackend
    int width() const override { return FrameInWindow().w; }
    int height() const override { return FrameInWindow().h; }
    bool fullScreen() const override { return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0; }
    // A refused size changes nothing, not even the full-screen state. With fs set, w and h are
    // only checked: the game's shape and the windowed size stay as they were.
    void SetResolution(int w, int h, bool fs) override {
        if (w <= 0 || h <= 0 || w > 16384 || h > 16384) {
            Log::Error("Screen.SetResolution: " + std::to_string(w) + "x" + std::to_string(h) +
                       " is not a usable size");
            return;
        }
        SetFullScreen(fs);
        if (!fs) {
            // The game takes the asked shape (a developer's other screen ratio), bars round it if need be.
            shapeW = w;
            shapeH = h;
            // Noted so that NoteSize recognises the size event this call causes and does not store
            // it as the player's.
            askedW = w;
            askedH = h;
            SDL_SetWindowSize(window, w, h);
        }
    }
    void SetFullScreen(bool fs) {
        if (SDL_SetWindowFullscreen(window, fs ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
            Log::Warning(std::string("Window: full-screen change refused: ") + SDL_GetError());
    }

    // The player resized the window: kept for the next run (written when the window closes).
    void NoteSize(int w, int h) {
        Uint32 flags = SDL_GetWindowFlags(window);
        // After a request for 540 x 1170, an event with that size is dropped, while 600 x 1300 is
        // remembered.
        if (w == askedW && h == askedH) return;
        // These sizes come from the window's state, not from dragging its edge, so the last
        // ordinary size is kept.
        if (flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) return;
        rememberW = w;
        rememberH = h;
    }
    void SaveRememberedSize() {
        // Zero means the player did not resize in this run, and the preference from an earlier run
        // stays untouched.
        if (rememberW <= 0 || rememberH <= 0) return;
        Preferences::SetString(REMEMBERED_SIZE_KEY,
                               std::to_string(rememberW) + "x" + std::to_string(rememberH));
        rememberW = rememberH = 0;
    }
};

namespace {

struct Platform {
    std::unique_ptr<Window::Impl> window;
    bool tried = false;  // a failed open is not retried every frame
    bool sdlStarted = false;

    // The handlers capture this, which stays valid because platform() never deletes its object.
    Platform() {
        World::Get().onFrameBegin.Add([this] { FrameBegin(); });
        World::Get().onReset.Add([this] { Close(); });
    }

    // Each early return leaves window null and tried set, so FrameBegin does nothing more until
    // Close clears tried.
    void Open() {
        tried = true;
        if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            Log::Error(std::string("Window: no video device (") + SDL_GetError() +
                       "); set SDL_VIDEODRIVER=offscreen to draw without a display");
            return;
        }
        sdlStarted = true;
        // SDL reads these attributes when it creates the window and the context, so they must be
        // set before both.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        // Built in a local and moved to the member only once the context exists; on a failure the
        // destructor releases whatever was made.
        auto impl = std::make_unique<Window::Impl>();
        impl->hidden = Backends::hidden;
        Uint32 flags =
            SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | (impl->hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
        impl->shapeW = Backends::windowWidth > 0 ? Backends::windowWidth : 540;
        impl->shapeH = Backends::windowHeight > 0 ? Backends::windowHeight : 1170;
        int w = impl->shapeW, h = impl->shapeH;
        int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
        // On a real display the window fits it; drawing off-screen keeps the phone's own size.
        const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        const bool realDisplay = driver != "offscreen" && driver != "dummy";
        if (realDisplay) {
            // The borders are unknown before the window exists, so this first placement counts
            // them as zero.
            PixelRect at = OpeningRect(Placement(impl->shapeW, impl->shapeH, 0, 0, 0, 0));
            x = at.x;
            y = at.y;
            w = at.w;
            h = at.h;
        }
        impl->window = SDL_CreateWindow(Backends::windowTitle.c_str(), x, y, w, h, flags);
        if (!impl->window) {
            Log::Error(std::string("Window: cannot open a window: ") + SDL_GetError());
            return;
        }
        impl->context = SDL_GL_CreateContext(impl->window);
        if (!impl->context) {
            Log::Error(std::string("Window: no OpenGL 3.3 core context: ") + SDL_GetError());
            return;
        }
        SDL_GL_MakeCurrent(impl->window, impl->context);
        SDL_GL_SetSwapInterval(0);  // the main loop paces itself to the target frame rate
        if (realDisplay && !impl->hidden) {
            // The frame's size is known once the window manager has framed the window: refit with it.
            int top = 0, left = 0, bottom = 0, right = 0;
            // Lets SDL take in what the window system has sent so far, before the borders are
            // asked for.
            SDL_PumpEvents();
            if (SDL_GetWindowBordersSize(impl->window, &top, &left, &bottom, &right) == 0 &&
                (top | left | bottom | right) != 0) {
                PixelRect at = OpeningRect(Placement(impl->shapeW, impl->shapeH, top, left, bottom, right));
                SDL_SetWindowSize(impl->window, at.w, at.h);
                SDL_SetWindowPosition(impl->window, at.x, at.y);
                w = at.w;
                h = at.h;
            }
        }
        // The opening size counts as asked for, including one restored from the preference, so
        // opening alone does not rewrite the stored size.
        impl->askedW = w;
        impl->askedH = h;
        if (Backends::fullScreen) impl->SetFullScreen(true);
        window = std::move(impl);
        // The empty deleter makes this a non-owning pointer: Platform keeps ownership, and Close
        // must replace the backend before it destroys the window.
        Screen::SetBackend(std::shared_ptr<ScreenBackend>(window.get(), [](ScreenBackend*) {}));
        GraphicsSurface::SetCurrent(window.get());
        Log::Info("Window: " + std::to_string(w) + "x" + std::to_string(h) + " on the " +
                  SDL_GetCurrentVideoDriver() + " video driver");
    }

    static WindowPlacement Placement(int shapeW, int shapeH, int top, int left, int bottom, int right) {
        WindowPlacement p;
        // The shape at the origin is the starting value, for when neither display query gives an
        // answer.
        SDL_Rect usable{0, 0, shapeW, shapeH};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
        p.usable = {usable.x, usable.y, usable.w, usable.h};
        p.borderTop = top;
        p.borderLeft = left;
        p.borderBottom = bottom;
        p.borderRight = right;
        p.shapeW = shapeW;
        p.shapeH = shapeH;
        int rw = 0, rh = 0;
        std::string kept = Preferences::GetString(REMEMBERED_SIZE_KEY);
        // "600x1300" yields both numbers; an empty or malformed text, or a side outside 1 to
        // 16384, leaves the remembered size at 0, which OpeningRect reads as none.
        if (std::sscanf(kept.c_str(), "%dx%d", &rw, &rh) == 2 && rw > 0 && rh > 0 && rw <= 16384 &&
            rh <= 16384) {
            p.rememberedW = rw;
            p.rememberedH = rh;
        }
        return p;
    }

    // The order matters: the sizes are read while the window lives, both registrations are
    // replaced before it is destroyed, and the video subsystem stops last because the window and
    // context need it.
    void Close() {
        if (window) {
            window->SaveRememberedSize();
            int w = window->width(), h = window->height();
            GraphicsSurface::SetCurrent(nullptr);
            Screen::SetBackend(std::make_shared<NullScreen>(w, h));
            window.reset();
        }
        if (sdlStarted) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            sdlStarted = false;
        }
        // Lets the next frame open a new window, even after a failed attempt.
        tried = false;
    }

    void FrameBegin() {
        if (Backends::headless) return;
        if (!window && !tried) Open();
        if (!window) return;
        SDL_Event e;
        while (SDL_PollEvent(&e)) Handle(e);
    }

    // A minimised or hidden window is a suspended app (paused, its frames stopped); focus and pause arrive in
    // the order AppLifecycle documents. A run that asked for a hidden window draws on regardless.
    void HandleWindowEvent(const SDL_WindowEvent& event) {
        switch (event.event) {
            case SDL_WINDOWEVENT_CLOSE:
                AppLifecycle::Quit();
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                AppLifecycle::SetSuspended(true);
                break;
            case SDL_WINDOWEVENT_HIDDEN:
                if (!window->hidden) AppLifecycle::SetSuspended(true);
                break;
            // Each of these means the window can be seen again, whichever way it came back.
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_MAXIMIZED:
                AppLifecycle::SetSuspended(false);
                break;
            // SDL sends this for the program's own size changes as well as the player's, so
            // NoteSize has to tell them apart.
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                window->NoteSize(event.data1, event.data2);
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                AppLifecycle::SetFocused(false);
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                AppLifecycle::SetFocused(true);
                break;
            default:
                break;
        }
    }

    void Handle(const SDL_Event& e) {
        // The mouse in the game's frame: the bars are outside it.
        auto pointer = [this](PointerEvent::Type type, int x, int y) {
            // In a 1000 x 1170 window with shape 540 x 1170 the frame starts at x = 230, so a
            // click at 300 arrives as 70. One at 100 arrives as -130: positions on the bars are
            // passed on, not dropped or clamped.
            PixelRect frame = window->FrameInWindow();
            Input::Queue(
                {type, -1, Vector2{static_cast<float>(x - frame.x), static_cast<float>(y - frame.y)}});
        };
        switch (e.type) {
            case SDL_QUIT:
                AppLifecycle::Quit();
                break;
            case SDL_WINDOWEVENT:
                HandleWindowEvent(e.window);
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT)
                    pointer(PointerEvent::Type::Down, e.button.x, e.button.y);
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT)
                    pointer(PointerEvent::Type::Up, e.button.x, e.button.y);
                break;
            // Moves are queued whether or not a button is held.
            case SDL_MOUSEMOTION:
                pointer(PointerEvent::Type::Move, e.motion.x, e.motion.y);
                break;
            case SDL_KEYDOWN:
                // F11 toggles full screen and Esc leaves it, as in any desktop game.
                if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) {
                    // Key repeats are excluded, or holding F11 would flip the mode again and
                    // again.
                    window->SetFullScreen(!window->fullScreen());
                    break;
                }
                // In a window Esc is not consumed here and reaches onKeyDown like other keys.
                if (e.key.keysym.sym == SDLK_ESCAPE && window->fullScreen()) {
                    window->SetFullScreen(false);
                    break;
                }
                window->facade.onKeyDown.Raise(static_cast<int>(e.key.keysym.sym));
                break;
            case SDL_TEXTINPUT:
                // Copied into a string because the event's buffer is reused by the next poll; one
                // event can carry several UTF-8 bytes.
                window->facade.onTextInput.Raise(std::string(e.text.text));
                break;
            default:
                break;
        }
    }
};

// Created on first use and deliberately never deleted, so the handlers it registered cannot
// outlive it during shutdown.
Platform& platform() {
    static Platform* p = new Platform();
    return *p;
}

// Runs during static initialisation and only registers the handlers; SDL is not touched until a
// frame begins.
[[maybe_unused]] const bool hooked = (platform(), true);

}  // namespace

// Null before the first frame opens the window, after a failed open and after Close. The facade
// lives inside the Impl, so a pointer kept across a world reset dangles.
Window* Window::Get() {
    return platform().window ? &platform().window->facade : nullptr;
}

int Window::width() const {
    return impl_->width();
}
int Window::height() const {
    return impl_->height();
}
bool Window::fullScreen() const {
    return impl_->fullScreen();
}
// Without fs this also changes the shape the game is fitted to, and the size is not remembered as
// the player's choice.
void Window::SetSize(int w, int h, bool fs) {
    impl_->SetResolution(w, h, fs);
}
void Window::SetTitle(const std::string& title) {
    SDL_SetWindowTitle(impl_->window, title.c_str());
}

}  // namespace engine
