/*
 * Gives static access to the screen's size and mode by passing each call to one shared backend. A
 * NullScreen serves until SetBackend replaces it, so calls made earlier do not reach the later
 * backend.
 */
#pragma once
// The screen the game draws on. The window backend implements it; headless runs use the null screen, which
// simply remembers what was asked.
#include <memory>

namespace engine {

class ScreenBackend {
public:
    virtual ~ScreenBackend() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual bool fullScreen() const = 0;
    virtual void SetResolution(int width, int height, bool fullScreen) = 0;
};

class NullScreen final : public ScreenBackend {
public:
    NullScreen(int w = 540, int h = 1170) : width_(w), height_(h) {}
    int width() const override { return width_; }
    int height() const override { return height_; }
    bool fullScreen() const override { return fullScreen_; }
    void SetResolution(int w, int h, bool fs) override {
        width_ = w;
        height_ = h;
        fullScreen_ = fs;
    }

private:
    int width_, height_;
    bool fullScreen_ = false;
};

class Screen {
public:
    static int width() { return backend().width(); }
    static int height() { return backend().height(); }
    static bool fullScreen() { return backend().fullScreen(); }
    static void SetResolution(int w, int h, bool fullScreen) { backend().SetResolution(w, h, fullScreen); }
    // The pointer must not be null, since backend() dereferences it unchecked. The old backend is
    // released here unless someone else shares it, so do not keep a reference from backend()
    // across this call.
    static void SetBackend(std::shared_ptr<ScreenBackend> b) { backendRef() = std::move(b); }
    static ScreenBackend& backend() { return *backendRef(); }

private:
    static std::shared_ptr<ScreenBackend>& backendRef() {
        // Created on first use, so it also works from static initialisers in other files.
        static std::shared_ptr<ScreenBackend> b = std::make_shared<NullScreen>();
        return b;
    }
};

}  // namespace engine
