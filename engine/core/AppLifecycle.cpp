/*
 * Keeps the run's flags in one function-local static and turns changes of pause, focus and quit
 * into World deliveries. Suspending and quitting go through the pause and focus setters, whose
 * early returns drop steps already taken. The getters only read the flags.
 */
#include "engine/core/AppLifecycle.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {
namespace {

struct State {
    bool paused = false;
    bool focused = true;
    bool quitting = false;
    bool suspended = false;
};

State& state() {
    static State s;
    return s;
}

}  // namespace

void AppLifecycle::SetPaused(bool paused) {
    if (state().paused == paused) return;
    // Stored before delivery, so a handler reads the new state and a repeated call from inside it
    // returns at once.
    state().paused = paused;
    World::Get().Deliver(Callback::ApplicationPause, paused);
}

void AppLifecycle::SetFocused(bool focused) {
    if (state().focused == focused) return;
    state().focused = focused;
    World::Get().Deliver(Callback::ApplicationFocus, focused);
}

void AppLifecycle::Quit() {
    if (state().quitting) return;
    state().quitting = true;
    // After a minimise both setters return early, leaving only the quit callback to deliver.
    SetFocused(false);
    SetPaused(true);
    World::Get().Deliver(Callback::ApplicationQuit, true);
    World::Get().RequestQuit();
}

void AppLifecycle::SetSuspended(bool suspended) {
    if (state().suspended == suspended) return;
    state().suspended = suspended;
    if (suspended) {
        SetFocused(false);
        SetPaused(true);
    } else {
        SetPaused(false);
        SetFocused(true);
    }
}

bool AppLifecycle::suspended() {
    return state().suspended;
}

bool AppLifecycle::paused() {
    return state().paused;
}
bool AppLifecycle::focused() {
    return state().focused;
}
bool AppLifecycle::quitting() {
    return state().quitting;
}

void AppLifecycle::Reset() {
    // Bypasses the setters, so nothing is delivered.
    state() = State{};
}

}  // namespace engine
