// The window's minimise, restore and close reach the components as the application's pause, focus and quit.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RenderFixture.h"
#include "engine/core/AppLifecycle.h"
#include "engine/core/Backends.h"
#include "engine/core/Entity.h"
#include "engine/core/Time.h"
#include "engine/platform/Window.h"

using namespace engine;

namespace {

// Writes each callback as a word into a list the test owns, so one comparison covers both which
// callbacks came and their order. The list must be set before the first callback, since the
// pointer is used unchecked.
struct LifecycleProbe : Component {
    std::vector<std::string>* seen = nullptr;
    void OnApplicationPause(bool p) override { seen->push_back(p ? "pause" : "resume"); }
    void OnApplicationFocus(bool f) override { seen->push_back(f ? "focus" : "blur"); }
    void OnApplicationQuit() override { seen->push_back("quit"); }
};

void PushWindowEvent(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    // The event is addressed to the window whose GL context is current on this thread, so the
    // window must exist by now. SDL copies the event into its queue, and it takes effect in a
    // later frame.
    e.window.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    SDL_PushEvent(&e);
}

TEST_F(RenderTest, MinimiseRestoreAndCloseBecomePauseFocusAndQuit) {
    std::vector<std::string> seen;
    Entity::Create("Probe")->AddComponent<LifecycleProbe>()->seen = &seen;
    Frames(1);
    ASSERT_NE(Window::Get(), nullptr);
    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    Frames(1);
    EXPECT_TRUE(AppLifecycle::paused());
    // Both events are queued before one frame, so they are handled together, in this order.
    PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);  // already focused by the restore: nothing more
    Frames(1);
    PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    Frames(1);
    // Closing a focused, running window first blurs and pauses it, hence the second pair before
    // the quit.
    EXPECT_EQ(seen, (std::vector<std::string>{"blur", "pause", "resume", "focus", "blur", "pause", "quit"}));
    EXPECT_TRUE(World::Get().quitRequested());
}

struct UpdateCounter : Component {
    int updates = 0;
    void Update() override { ++updates; }
};

TEST_F(RenderTest, AMinimisedOrHiddenWindowHoldsGameTimeUntilItComesBack) {
    struct Case {
        const char* name;
        Uint8 away, back;
    };
    for (Case c : {Case{"minimised", SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED},
                   Case{"hidden", SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN}}) {
        SCOPED_TRACE(c.name);
        // The second case needs a fresh engine; the pair stays balanced with the fixture's own
        // calls around the test body.
        TearDown();
        SetUp();
        Backends::hidden = false;  // a window the player sees, and can hide
        auto* counter = Entity::Create("Counter")->AddComponent<UpdateCounter>();
        Frames(2);
        ASSERT_NE(Window::Get(), nullptr);
        PushWindowEvent(c.away);
        Frames(1);
        EXPECT_TRUE(AppLifecycle::suspended());
        EXPECT_TRUE(AppLifecycle::paused());
        // Taken after the frame that handled the event, so the 60 frames below must add exactly
        // nothing.
        const double time = Time::time;
        const int updates = counter->updates;
        Frames(60);
        EXPECT_EQ(Time::time, time) << "game time holds";
        EXPECT_EQ(counter->updates, updates) << "nothing runs";
        PushWindowEvent(c.back);
        Frames(2);
        EXPECT_FALSE(AppLifecycle::suspended());
        EXPECT_FALSE(AppLifecycle::paused());
        EXPECT_GT(Time::time, time);
        EXPECT_GT(counter->updates, updates);
    }
}

}  // namespace
