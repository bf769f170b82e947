/*
 * Checks how a widget's drawn colour comes about: its own colour, a tint, a fade alpha and the
 * alpha of the group around it. The first tests run fades with a fixed 0.1 s frame, so the number
 * of frames gives the elapsed time. The drawing test reads the recorded canvas commands to see the
 * factors combined. The last one follows a button's tint as pointer input and flags change its
 * state.
 */
#include <gtest/gtest.h>

#include "tests/support/UIFixture.h"
#include "engine/core/Time.h"
#include "engine/render/Canvas2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"

using namespace engine;

TEST_F(UITest, CrossFadeAlphaReachesItsTargetInTheSetTime) {
    struct Case {
        const char* name;
        float timeScale;
        bool ignoreTimeScale;
        // At half speed a 0.1 s frame counts as 0.05 s, so the 0.5 s fade takes 10 frames instead
        // of 5.
        int framesToTarget;  // at 0.1 s a frame, for a 0.5 s fade; 0: never
    };
    const Case cases[] = {
        {"game time", 1, false, 5},
        {"slowed game time", 0.5f, false, 10},
        {"real time while paused", 0, true, 5},
        {"game time while paused", 0, false, 0},
    };
    Canvas* canvas = MakeCanvas();
    auto* logo = MakeWidget("Logo", &canvas->entity(), {0, 0, 100, 100})->GetComponent<Image>();
    for (const Case& c : cases) {
        Time::timeScale = c.timeScale;
        logo->SetAlpha(0);
        logo->CrossFadeAlpha(1, 0.5f, c.ignoreTimeScale);
        int frames = 0;
        // The limit of 20 frames ends the loop for the fade that never moves, and is twice the
        // longest finite case.
        while (logo->GetAlpha() < 1 && frames < 20) {
            float before = logo->GetAlpha();
            Frames(1, 0.1f);
            ++frames;
            if (c.framesToTarget == 0) {
                EXPECT_EQ(logo->GetAlpha(), before) << c.name;
            }
        }
        if (c.framesToTarget > 0) {
            EXPECT_EQ(frames, c.framesToTarget) << c.name;
            EXPECT_EQ(logo->GetAlpha(), 1) << c.name;
        } else {
            EXPECT_EQ(logo->GetAlpha(), 0) << c.name;
        }
        EXPECT_EQ(logo->color.a, 1) << c.name;  // the widget's own colour is never touched
    }
    // The time scale is global and the last case left it at 0, which would freeze the game-time
    // fades below.
    Time::timeScale = 1;

    // Half-way it is half faded; a new fade takes over from where the old one was.
    logo->SetAlpha(1);
    logo->CrossFadeAlpha(0, 1, false);
    // Five frames are 0.5 s of a 1 s fade, so alpha falls from 1 to 0.5.
    Frames(5, 0.1f);
    EXPECT_NEAR(logo->GetAlpha(), 0.5f, 1e-4);
    // Starts from 0.5 and covers the remaining 0.5 in 0.5 s, so one frame adds 0.1 and gives 0.6.
    // Four more frames reach 1 exactly.
    logo->CrossFadeAlpha(1, 0.5f, false);
    Frames(1, 0.1f);
    EXPECT_NEAR(logo->GetAlpha(), 0.6f, 1e-4);
    Frames(4, 0.1f);
    EXPECT_EQ(logo->GetAlpha(), 1);
}

TEST_F(UITest, AHiddenWidgetTakesTheFadedValueAtOnce) {
    Canvas* canvas = MakeCanvas();
    Entity* e = MakeWidget("Logo", &canvas->entity(), {0, 0, 100, 100});
    auto* logo = e->GetComponent<Image>();
    // Switching off the canvas hides the logo through its parent. No frame runs in this test, so
    // the value has to be set inside CrossFadeAlpha, although a 1 s fade was asked for.
    canvas->entity().SetActive(false);
    logo->CrossFadeAlpha(0, 1, true);
    EXPECT_EQ(logo->GetAlpha(), 0);
    canvas->entity().SetActive(true);
    // The widget is visible again, but a duration of zero also has to take effect within the call.
    logo->CrossFadeAlpha(1, 0, true);
    EXPECT_EQ(logo->GetAlpha(), 1);
}

TEST_F(UITest, DrawnColourCombinesColourTintFadeAndGroupAlpha) {
    Canvas2D::SetRecording(true);
    Canvas* canvas = MakeCanvas();
    Entity* panel = MakeWidget("Panel", &canvas->entity(), {0, 0, 540, 1170}, false);
    panel->AddComponent<CanvasGroup>()->alpha = 0.5f;
    auto* image = MakeWidget("Image", panel, {0, 0, 10, 10})->GetComponent<Image>();
    image->color = {1, 0.5f, 1, 0.8f};
    image->SetTint({0.5f, 1, 1, 1});
    image->SetAlpha(0.5f);
    MakeWidget("Invisible", panel, {0, 0, 10, 10})->GetComponent<Image>()->SetAlpha(0);
    // Draws directly without a frame, so the result is read from the current commands and not from
    // those of the last frame.
    Canvas::DrawAll();
    ASSERT_EQ(Canvas2D::commands().size(), 1u);  // a fully faded widget is not submitted
    // Each channel is a product: red 1 * 0.5, green 0.5 * 1, and alpha 0.8 from the colour, 0.5
    // from the fade and 0.5 from the group, which makes 0.2.
    Color c = Canvas2D::commands()[0].quad.color;
    EXPECT_FLOAT_EQ(c.r, 0.5f);
    EXPECT_FLOAT_EQ(c.g, 0.5f);
    EXPECT_FLOAT_EQ(c.a, 0.8f * 0.5f * 0.5f);
    Canvas2D::Clear();
}

TEST_F(UITest, ButtonTintFollowsItsState) {
    Canvas* canvas = MakeCanvas();
    Entity* e = MakeWidget("Button", &canvas->entity(), {0, 0, 100, 100});
    auto* button = e->AddComponent<Button>();
    button->fadeDuration = 0.2f;
    auto* image = e->GetComponent<Image>();
    Frames(1);
    EXPECT_EQ(image->tint(), button->normalColor);

    Down(0, {50, 50});
    // The state changes in the frame that handles the press, while the tint takes 0.2 s. The two
    // further frames of 0.1 s let it arrive.
    Frames(1, 0.1f);
    EXPECT_EQ(button->currentState(), Button::SelectionState::Pressed);
    Frames(2, 0.1f);
    EXPECT_EQ(image->tint(), button->pressedColor);

    Up(0, {50, 50});
    Frames(1, 0.1f);
    // Only one frame has passed since the release, so the tint may still be on its way when the
    // button is disabled. Three frames cover the 0.2 s fade to the disabled colour.
    button->interactable = false;
    Frames(3, 0.1f);
    EXPECT_EQ(button->currentState(), Button::SelectionState::Disabled);
    EXPECT_EQ(image->tint(), button->disabledColor);
    // The states act through the tint alone, so the image's own colour is still white.
    EXPECT_EQ(image->color, Color::White());
}
