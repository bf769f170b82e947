// The result view: the "next" button gated by the game view and the interstitial, the phrase drawn from the
// 68, the end-text bubble and the settings button.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "core/GameApplication.h"
#include "engine/ui/CanvasGroup.h"
#include "localisation/Localization.h"
#include "tests/ui/MenuViewFixture.h"
#include "ui/ResultView.h"
#include "ui/SettingView.h"

class ResultViewTest : public MenuViewTest {
protected:
    // Steps frames until the manager is ready, or for 240 frames at most, before handing the view
    // back. The check here does not stop the test, and the Ref is null when the push yields
    // another type, so callers assert it again before using it.
    engine::Ref<ResultView> PushResult() {
        auto view = Push<ResultView>("UI/Views/ResultView", UILayer::FOREGROUND);
        EXPECT_TRUE(view);
        return view;
    }
};

TEST_F(ResultViewTest, NextIsDeadUntilTheGameViewSaysTheSceneIsReady) {
    auto view = PushResult();
    ASSERT_TRUE(view);
    ASSERT_TRUE(view->nextButton);
    EXPECT_FALSE(Press(view->entity(), "NextButton"));
    EXPECT_FALSE(view->ShouldShowNextLevel());
    // The look is compared some frames later, both here and after EnableNextButton(), so the test
    // does not demand that the state changes within the call.
    Frames(5);
    EXPECT_EQ(view->nextButton->currentState(), engine::Button::SelectionState::Disabled)
        << "a dead button looks dead (it stays so at the end of the order)";

    view->EnableNextButton();
    Frames(5);
    EXPECT_NE(view->nextButton->currentState(), engine::Button::SelectionState::Disabled);
    EXPECT_TRUE(Press(view->entity(), "NextButton"));
    EXPECT_TRUE(view->ShouldShowNextLevel()) << "no interstitial shows: on at once";
}

TEST_F(ResultViewTest, NextWaitsForTheInterstitialToCloseAndIgnoresPressesMeanwhile) {
    int asked = 0;
    // The stub keeps the callback instead of calling it, so the interstitial counts as open until
    // the test calls closeIt. Both presses fall in that time and only the first may ask.
    std::function<void()> closeIt;
    MenuServices::showInterstitial = [&](std::function<void()> closed) {
        ++asked;
        closeIt = std::move(closed);
    };
    auto view = PushResult();
    ASSERT_TRUE(view);
    view->EnableNextButton();
    Press(view->entity(), "NextButton");
    Press(view->entity(), "NextButton");
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(view->ShouldShowNextLevel());
    ASSERT_TRUE(closeIt);
    closeIt();
    EXPECT_TRUE(view->ShouldShowNextLevel());
}

TEST_F(ResultViewTest, InDebugModeNextGoesOnWithoutAnInterstitial) {
    int asked = 0;
    // This stub never calls its callback, so ShouldShowNextLevel() can turn true only if debug
    // mode skips the interstitial altogether.
    MenuServices::showInterstitial = [&](std::function<void()>) { ++asked; };
    GameApplication::Instance()->EnableDebugMode();
    auto view = PushResult();
    ASSERT_TRUE(view);
    view->EnableNextButton();
    Press(view->entity(), "NextButton");
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(view->ShouldShowNextLevel());
}

TEST_F(ResultViewTest, PhraseKeysRunFromOneToSixtyEightOnly) {
    std::set<int> seen;
    // If the 68 keys are equally likely, 5000 draws miss a given one with a chance of
    // (67/68)^5000, about 1e-32, so the completeness check does not fail by bad luck.
    for (int i = 0; i < 5000; ++i) {
        std::string key = ResultView::DrawPhraseKey();
        ASSERT_EQ(key.rfind("ENDING_PHRASE_", 0), 0u) << key;
        // The prefix checked above is 14 characters long: ENDING_PHRASE_37 leaves "37".
        seen.insert(std::stoi(key.substr(14)));
    }
    // Smallest 1, largest MAX_PHRASE and MAX_PHRASE distinct values together leave no gap in the
    // range.
    EXPECT_EQ(*seen.begin(), 1);
    EXPECT_EQ(*seen.rbegin(), ResultView::MAX_PHRASE);
    EXPECT_EQ(seen.size(), static_cast<size_t>(ResultView::MAX_PHRASE));
}

TEST_F(ResultViewTest, ShowsALocalisedPhrase) {
    std::string file;
    // Phrases 0 and 69 lie just outside the valid range. They have texts too, so a draw that is
    // off by one shows up as a wrong number below.
    for (int n = 0; n <= 69; ++n)
        file += "ENDING_PHRASE_" + std::to_string(n) + "|phrase " + std::to_string(n) + "\n";
    ASSERT_TRUE(Localization::ApplyFile("EN", file));
    for (int i = 0; i < 20; ++i) {
        auto view = PushResult();
        ASSERT_TRUE(view);
        const std::string& text = view->congrateContent->text;
        ASSERT_EQ(text.rfind("phrase ", 0), 0u) << text;
        int n = std::stoi(text.substr(7));
        EXPECT_GE(n, 1);
        EXPECT_LE(n, 68);
        // Each round needs a newly pushed view to draw again, so the pop must finish before the
        // next push.
        manager->PopView(UILayer::FOREGROUND);
        RunUntilReady();
    }
}

TEST_F(ResultViewTest, EndTextBubbleShowsOnlyForAText) {
    auto view = PushResult();
    ASSERT_TRUE(view);
    auto* bubble = view->endTextDialog->entity().GetComponent<engine::CanvasGroup>();
    ASSERT_NE(bubble, nullptr);
    view->ShowEndText("");
    Frames(30);
    // Alpha is compared exactly, so a fade has to land on its end value within the 30 frames.
    EXPECT_EQ(bubble->alpha, 0.0f);
    view->ShowEndText("Come back tomorrow");
    Frames(30);
    EXPECT_EQ(view->endContent->text, "Come back tomorrow");
    EXPECT_EQ(bubble->alpha, 1.0f);
    // Popping the view hides the bubble with it.
    view->OnStartPlayingAnimHide();
    Frames(30);
    EXPECT_EQ(bubble->alpha, 0.0f);
}

TEST_F(ResultViewTest, SettingButtonOpensTheSettingsOverTheResult) {
    int cleared = 0;
    MenuServices::clearNativeAd = [&] { ++cleared; };
    auto view = PushResult();
    ASSERT_TRUE(view);
    EXPECT_TRUE(Press(view->entity(), "SettingButton"));
    // The press only starts the push; the settings can be looked up once the manager is ready
    // again.
    RunUntilReady();
    auto* settings = manager->GetActiveView<SettingView>(UILayer::FOREGROUND);
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(view->IsActive()) << "the settings are not full-screen";
    EXPECT_EQ(cleared, 1);
}
