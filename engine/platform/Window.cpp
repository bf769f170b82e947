/*
 * Runs the SDL window and its OpenGL context. Platform hooks into the world's frame and reset
 * events at start-up, opens the window on the first frame that is not headless, and then drains
 * SDL's queue each frame into Input, AppLifecycle and the window's own events. One Impl object
 * serves the renderer as GraphicsSurface, Screen as its backend and callers through the Window
 * facade. A reset closes it all, and a later frame may open it again.
 */
#include "engine/platform/Window.h"

#include <SDL.h>

#include <memory>

#include "engine/core/AppLifecycle.h"
#include "engine/core/Backends.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/platform/GraphicsSurface.h"

namespace engine {

struct Window::Impl final : GraphicsSurface, ScreenBackend {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool hidden = false;
    // Holds a pointer back to this Impl, so an Impl must stay at one address; the unique_ptr in
    // Platform sees to that.
    Window facade{this};

    // The context goes before the window it was made for. Either may be null when Open gave up
    // halfway.
    ~Impl() override {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
    }

    // GraphicsSurface
    void MakeCurrent() override {
        // Switching contexts can be costly, so the call is skipped when this one is already
        // current.
        if (SDL_GL_GetCurrentContext() != context) SDL_GL_MakeCurrent(window, context);
    }
    void Present() override { SDL_GL_SwapWindow(window); }
    int drawableWidth() const override {
        int w = 0, h = 0;
        // Asks for the size of the drawable in pixels, where width() and height() ask for the
        // window's size.
        SDL_GL_GetDrawableSize(window, &w, &h);
        return w;
    }
    int drawableHeight() const override {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window, &w, &h);
        return h;
    }
    bool shown() const override { return !hidden; }

    // ScreenBackend
    int width() const override {
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        return w;
    }
    int height() const override {
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        return h;
    }
    // SDL's desktop full-screen flag contains this bit, so the test holds for both kinds of full
    // screen.
    bool fullScreen() const override { return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0; }
    void SetResolution(int w, int h, bool fs) override {
        // Accepts 1 to 16384 on each side; anything else leaves both size and mode unchanged.
        if (w <= 0 || h <= 0 || w > 16384 || h > 16384) {
            Log::Error("Screen.SetResolution: " + std::to_string(w) + "x" + std::to_string(h) +
                       " is not a usable size");
            return;
        }
        // Desktop full screen keeps the desktop's resolution, so w and h matter only for a
        // windowed result. Full screen is left first, because the size is meant for the normal
        // window. A refused change is logged and the rest still runs.
        if (SDL_SetWindowFullscreen(window, fs ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
            Log::Warning(std::string("Screen.SetResolution: full-screen change refused: ") + SDL_GetError());
        if (!fs) SDL_SetWindowSize(window, w, h);
    }
};

namespace {

struct Platform {
    std::unique_ptr<Window::Impl> window;
    bool tried = false;  // a failed open is not retried every frame
    bool sdlStarted = false;

    Platform() {
        // The hooks capture this, so the Platform must outlive the world's events; platform()
        // never deletes it.
        World::Get().onFrameBegin.Add([this] { FrameBegin(); });
        World::Get().onReset.Add([this] { Close(); });
    }

    void Open() {
        tried = true;
        if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            Log::Error(std::string("Window: no video device (") + SDL_GetError() +
                       "); set SDL_VIDEODRIVER=offscreen to draw without a display");
            return;
        }
        sdlStarted = true;
        // These must be set before SDL_CreateWindow, which chooses the pixel format from them; the
        // version and profile apply when the context is made.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        auto impl = std::make_unique<Window::Impl>();
        impl->hidden = Backends::hidden;
        Uint32 flags =
            SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | (impl->hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
        // A width or height of 0 or less falls back to the portrait default, each on its own.
        int w = Backends::windowWidth > 0 ? Backends::windowWidth : 540;
        int h = Backends::windowHeight > 0 ? Backends::windowHeight : 1170;
        impl->window = SDL_CreateWindow(Backends::windowTitle.c_str(), SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, w, h, flags);
        if (!impl->window) {
            Log::Error(std::string("Window: cannot open a window: ") + SDL_GetError());
            return;
        }
        impl->context = SDL_GL_CreateContext(impl->window);
        if (!impl->context) {
            Log::Error(std::string("Window: no OpenGL 3.3 core context: ") + SDL_GetError());
            // Leaving here destroys impl and with it the window just made. tried stays true, so no
            // new attempt follows until a reset.
            return;
        }
        SDL_GL_MakeCurrent(impl->window, impl->context);
        SDL_GL_SetSwapInterval(0);  // the main loop paces itself to the target frame rate
        // Assigned once both window and context exist, so a non-null window can be drawn to.
        window = std::move(impl);
        // The empty deleter leaves ownership with the unique_ptr. Close must therefore replace
        // this backend before it frees the window.
        Screen::SetBackend(std::shared_ptr<ScreenBackend>(window.get(), [](ScreenBackend*) {}));
        GraphicsSurface::SetCurrent(window.get());
        Log::Info("Window: " + std::to_string(w) + "x" + std::to_string(h) + " on the " +
                  SDL_GetCurrentVideoDriver() + " video driver");
    }

    void Close() {
        if (window) {
            // The size is read while the window still exists, so that NullScreen can go on
            // reporting it.
            int w = window->width(), h = window->height();
            // The surface and the backend are both detached before reset() frees the object they
            // point to; the other order would leave them dangling.
            GraphicsSurface::SetCurrent(nullptr);
            Screen::SetBackend(std::make_shared<NullScreen>(w, h));
            window.reset();
        }
        if (sdlStarted) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            sdlStarted = false;
        }
        // Lets a frame after the reset open a window again, even if the last attempt failed.
        tried = false;
    }

    void FrameBegin() {
        // Headless runs stop here, with no window opened and no SDL events read.
        if (Backends::headless) return;
        if (!window && !tried) Open();
        if (!window) return;
        SDL_Event e;
        while (SDL_PollEvent(&e)) Handle(e);
    }

    // A minimised window is a paused app; focus and pause arrive in the order AppLifecycle documents.
    static void HandleWindowEvent(Uint8 event) {
        switch (event) {
            case SDL_WINDOWEVENT_CLOSE:
                AppLifecycle::Quit();
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                AppLifecycle::SetFocused(false);
                AppLifecycle::SetPaused(true);
                break;
            case SDL_WINDOWEVENT_RESTORED:
                AppLifecycle::SetPaused(false);
                AppLifecycle::SetFocused(true);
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
        // Positions are passed on as SDL gives them, in window coordinates with y growing
        // downwards from the top left.
        auto pointer = [](PointerEvent::Type type, int x, int y) {
            Input::Queue({type, -1, Vector2{static_cast<float>(x), static_cast<float>(y)}});
        };
        switch (e.type) {
            case SDL_QUIT:
                AppLifecycle::Quit();
                break;
            case SDL_WINDOWEVENT:
                HandleWindowEvent(e.window.event);
                break;
            case SDL_MOUSEBUTTONDOWN:
                // Other buttons produce no pointer events, whereas motion below is queued whether
                // or not a button is held.
                if (e.button.button == SDL_BUTTON_LEFT)
                    pointer(PointerEvent::Type::Down, e.button.x, e.button.y);
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT)
                    pointer(PointerEvent::Type::Up, e.button.x, e.button.y);
                break;
            case SDL_MOUSEMOTION:
                pointer(PointerEvent::Type::Move, e.motion.x, e.motion.y);
                break;
            case SDL_KEYDOWN:
                // Sends the layout-dependent key code. SDL repeats this event while a key is held,
                // and the repeats are passed on.
                window->facade.onKeyDown.Raise(static_cast<int>(e.key.keysym.sym));
                break;
            case SDL_TEXTINPUT:
                // SDL delivers typed text as UTF-8 in a buffer inside the event; the string copies
                // it, and one event may hold several bytes or characters.
                window->facade.onTextInput.Raise(std::string(e.text.text));
                break;
            default:
                break;
        }
    }
};

Platform& platform() {
    // Created on first use and deliberately never deleted, which keeps the hooks' this valid
    // during shutdown.
    static Platform* p = new Platform();
    return *p;
}

// Its initialiser builds the Platform at start-up, so the hooks are in place without anyone
// calling Window::Get.
[[maybe_unused]] const bool hooked = (platform(), true);

}  // namespace

// Null before the first frame, in headless runs, after a failed open and after a reset. The facade
// lives inside the Impl, so do not keep the pointer across a reset.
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
void Window::SetSize(int w, int h, bool fs) {
    impl_->SetResolution(w, h, fs);
}
void Window::SetTitle(const std::string& title) {
    // Changes the open window alone; one opened after a reset takes its title from
    // Backends::windowTitle again.
    SDL_SetWindowTitle(impl_->window, title.c_str());
}

}  // namespace engine
