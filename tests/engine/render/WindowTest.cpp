// The window under SDL's off-screen driver: its size is the screen's, and its events reach the engine.
#include <SDL.h>
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "engine/core/Input.h"
#include "engine/core/Preferences.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/platform/Window.h"

using namespace engine;

namespace {

// Queues synthetic SDL events and checks what the engine makes of them through Window, Screen,
// Input, Preferences and World. PushMouse only puts an event in SDL's queue, so its effect is
// checked after a following Frames call. Unless headless is set, the first frame also opens the
// window, and World::Reset closes it, so a test that carries on after a reset runs a frame and
// fetches the window again.
void PushMouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    // SDL_Event is a union, so the type decides which member holds the position.
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
    }
    // SDL copies the event into its queue, so the local may go out of scope here.
    SDL_PushEvent(&e);
}

}  // namespace

TEST_F(RenderTest, WindowIsTheScreenAndItsSizeCanBeSet) {
    EXPECT_EQ(Window::Get(), nullptr) << "opened on the first frame";
    Frames(1);
    ASSERT_NE(Window::Get(), nullptr);
    EXPECT_EQ(Screen::width(), 540);
    EXPECT_EQ(Screen::height(), 1170);
    Screen::SetResolution(600, 800, false);
    EXPECT_EQ(Screen::width(), 600);
    EXPECT_EQ(Screen::height(), 800);
    LogCapture log;
    Screen::SetResolution(0, 800, false);
    EXPECT_EQ(Screen::width(), 600) << "a size of nothing is refused";
    EXPECT_TRUE(log.Contains("not a usable size"));
    Screen::SetResolution(600, 800, true);
    EXPECT_TRUE(Screen::fullScreen());
    // Back to 540 x 1170 so that the width read after the window has closed is known.
    Screen::SetResolution(540, 1170, false);
    EXPECT_FALSE(Screen::fullScreen());
    Frames(1);
    // Closing the world closes the window; the screen then remembers the last size.
    World::Reset();
    EXPECT_EQ(Window::Get(), nullptr);
    EXPECT_EQ(Screen::width(), 540);
}

TEST_F(RenderTest, MouseBecomesPointerMinusOneAndClosingRequestsQuit) {
    Frames(1);
    PushMouse(SDL_MOUSEBUTTONDOWN, 100, 1070);
    Frames(1);
    EXPECT_TRUE(Input::GetMouseButtonDown());
    // The window is 1170 high, so a press at y 1070 lies 1170 - 1070 = 100 above the bottom.
    EXPECT_EQ(Input::mousePosition(), (Vector3{100, 100, 0})) << "window y down becomes screen y up";
    ASSERT_FALSE(Input::frameEvents().empty());
    EXPECT_EQ(Input::frameEvents()[0].pointerId, -1);
    // Both events wait in the queue and are handled by the one frame below.
    PushMouse(SDL_MOUSEMOTION, 120, 1000);
    PushMouse(SDL_MOUSEBUTTONUP, 120, 1000);
    Frames(1);
    EXPECT_TRUE(Input::GetMouseButtonUp());
    EXPECT_EQ(Input::touchCount(), 0) << "the mouse is not a finger";
    EXPECT_FALSE(World::Get().quitRequested());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    Frames(1);
    EXPECT_TRUE(World::Get().quitRequested());
}

TEST_F(RenderTest, AWideWindowKeepsThePhoneFrameWithBarsAndTheMouseLandsWhereItIsSeen) {
    Frames(1);
    ASSERT_NE(Window::Get(), nullptr);
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    ASSERT_NE(window, nullptr);
    struct Case {
        int w, h;
        int frameX, frameY, frameW, frameH;
    };
    // At 1920 x 1080 the height limits the frame: 1080 * 540 / 1170 gives 498, and the bars take
    // (1920 - 498) / 2 = 711 each. At 540 x 1500 the width limits it, leaving (1500 - 1170) / 2 =
    // 165 above and below.
    for (Case c : {Case{1920, 1080, 711, 0, 498, 1080}, Case{540, 1500, 0, 165, 540, 1170},
                   Case{540, 1170, 0, 0, 540, 1170}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        SDL_SetWindowSize(window, c.w, c.h);  // as the player drags the window's edge
        Frames(1);
        EXPECT_EQ(Screen::width(), c.frameW) << "the game sees the phone-shaped frame, not the window";
        EXPECT_EQ(Screen::height(), c.frameH);
        // A click 100 px right of the frame's left edge and 100 px above its bottom.
        PushMouse(SDL_MOUSEBUTTONDOWN, c.frameX + 100, c.frameY + c.frameH - 100);
        PushMouse(SDL_MOUSEBUTTONUP, c.frameX + 100, c.frameY + c.frameH - 100);
        Frames(1);
        EXPECT_EQ(Input::mousePosition(), (Vector3{100, 100, 0}));
    }
}

TEST_F(RenderTest, TheSizeThePlayerGaveTheWindowIsKeptForTheNextRunButNotOneSetByCode) {
    // A size stored earlier would make the HasKey check below fail.
    Preferences::DeleteKey("window_size");
    Frames(1);
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    ASSERT_NE(window, nullptr);
    Screen::SetResolution(600, 1300, false);  // the developer console's set_res: not the player's choice
    Frames(2);
    World::Reset();
    EXPECT_FALSE(Preferences::HasKey("window_size"));

    Frames(1);
    // The reset closed the earlier window, so the old pointer must not be used again.
    window = SDL_GL_GetCurrentWindow();
    ASSERT_NE(window, nullptr);
    SDL_SetWindowSize(window, 480, 1000);  // the player drags the window's edge
    Frames(2);
    World::Reset();
    EXPECT_EQ(Preferences::GetString("window_size"), "480x1000");
    Preferences::DeleteKey("window_size");
}

TEST_F(RenderTest, HeadlessRunsOpenNoWindowAndCaptureNothing) {
    // Set before the first frame, since that is when a window would open.
    Backends::headless = true;
    Frames(2);
    EXPECT_EQ(Window::Get(), nullptr);
    EXPECT_FALSE(Backends::captureScreenshot);
    // Even with a camera in the world the backend does not draw.
    MakeCamera({0, 0, -5}, {0, 0, 0});
    Frames(1);
    EXPECT_FALSE(RenderSystem::Get().backend().drawing());
}
