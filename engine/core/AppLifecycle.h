#pragma once
// The application's state as the window (or a headless script) reports it: paused (minimised), focused, and
// the quit. Each change reaches the components that override the matching callback, in the order that
// saving code relies on:
//   minimise: OnApplicationFocus(false), then OnApplicationPause(true)
//   restore:  OnApplicationPause(false), then OnApplicationFocus(true)
//   quit:     as a minimise when the app was still focused or running, then OnApplicationQuit(); the run
//             ends after the frame. So services that save on pause save on every normal exit.
// Setting a state the app is already in does nothing. A component that joins while the app is paused gets no
// call for the pause already under way (it reads paused()); it hears the resume.
namespace engine {

class AppLifecycle {
public:
    static void SetPaused(bool paused);
    // The window is minimised or hidden: the app is paused (focus lost first) and the world sleeps, its game
    // time held, until the window comes back (resumed, then focused).
    static void SetSuspended(bool suspended);
    static bool suspended();
    static void SetFocused(bool focused);
    static void Quit();

    static bool paused();
    static bool focused();
    static bool quitting();

private:
    friend class World;
    static void Reset();  // a fresh run: focused, not paused, not quitting; no callbacks
};

}  // namespace engine
