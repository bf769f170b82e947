// The splash fades by its own routines: the stack waits for the logo to come up and for the brand sound.
#include <gtest/gtest.h>

#include "tests/ui/MenuViewFixture.h"
#include "ui/SplashScreen.h"

TEST_F(MenuViewTest, SplashTakesItsFadingTimeToAppearAndToGo) {
    engine::Ref<SplashScreen> splash;
    manager->PushView("UI/Views/Splash", UILayer::OVERLAY,
                      [&](UIView* v) { splash = dynamic_cast<SplashScreen*>(v); });
    int frames = 0;
    // The bound turns a splash that never gets ready into a failed check instead of an endless
    // loop.
    while (!manager->IsReady() && frames < 300) {
        Frames(1);
        ++frames;
    }
    ASSERT_TRUE(splash);
    // 1 s at 60 frames a second.
    EXPECT_GE(frames, 59);
    // A few frames of slack for loading and for the stack to notice that the fade has ended.
    EXPECT_LE(frames, 64);
    EXPECT_FLOAT_EQ(splash->logo->GetAlpha(), 1.0f);

    manager->PopView(UILayer::OVERLAY);
    frames = 0;
    Frames(1);
    while (!manager->IsReady() && frames < 600) {
        Frames(1);
        ++frames;
    }
    // Only a lower bound here, because the brand sound may hold the fade-out back for longer.
    EXPECT_GE(frames, 59);
    EXPECT_FALSE(splash);
}

TEST_F(MenuViewTest, SplashLogoStartsClear) {
    engine::Ref<SplashScreen> splash;
    manager->PushView("UI/Views/Splash", UILayer::OVERLAY,
                      [&](UIView* v) { splash = dynamic_cast<SplashScreen*>(v); });
    // No frame runs between the push and this look-up, so the logo is seen as it was loaded,
    // before its fade has moved on.
    auto* view = manager->LayerTransforms[static_cast<size_t>(UILayer::OVERLAY)]->FindDeep("Splash");
    ASSERT_NE(view, nullptr);
    auto* s = view->GetComponent<SplashScreen>();
    ASSERT_NE(s, nullptr);
    EXPECT_LT(s->logo->GetAlpha(), 0.1f);
    EXPECT_EQ(s->sublogo.Get(), nullptr) << "the template has no sub-logo";
}

TEST_F(MenuViewTest, SplashNeverFadesOutOverTheBrandSound) {
    engine::Ref<SplashScreen> splash;
    manager->PushView("UI/Views/Splash", UILayer::OVERLAY,
                      [&](UIView* v) { splash = dynamic_cast<SplashScreen*>(v); });
    ASSERT_TRUE(RunUntilReady());
    ASSERT_TRUE(splash);
    EXPECT_TRUE(splash->sonicBrand) << "the brand sound started during the fade-in";
    // A brand sound that goes on for as long as the test wants.
    splash->sonicBrand = sound->PlayBGM(SoundIDs::BGM);
    ASSERT_TRUE(splash->sonicBrand && splash->sonicBrand->isPlaying());

    manager->PopView(UILayer::OVERLAY);
    // Three seconds, three times the fade. A logo that is still fully opaque shows that the fade
    // hasn't even begun.
    Frames(180);
    ASSERT_TRUE(splash) << "still waiting for the sound";
    EXPECT_FLOAT_EQ(splash->logo->GetAlpha(), 1.0f);
    // Stopping the sound is all that is needed to release the fade-out and let the stack finish
    // the pop.
    splash->sonicBrand->Stop();
    EXPECT_TRUE(RunUntilReady());
    EXPECT_FALSE(splash);
}
