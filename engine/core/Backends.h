#pragma once
// The one start-up choice between real devices and their null twins. Device modules (window, renderer, audio,
// device services) read it when they create their backend; game code never asks.
#include <functional>
#include <string>

namespace engine {

struct Backends {
    static inline bool headless = true;  // null window, renderer and audio
    static inline bool hidden = false;   // real renderer into an off-screen window (screenshots in CI)
    static inline bool offline = false;  // --offline: device services report no network
    static inline int windowWidth = 540;
    static inline int windowHeight = 1170;
    static inline bool fullScreen = false;  // --fullscreen: the window opens full screen
    static inline std::string windowTitle = "Zombie Party";
    // Set by the renderer: writes a PNG of the last drawn frame; false when nothing can be captured.
    static inline std::function<bool(const std::string& file)> captureScreenshot;
};

}  // namespace engine
