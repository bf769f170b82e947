// Adverts in the level loop with the desktop network: the skip button follows the rewarded video and skips
// only for a reward, the result view's "next" waits for an interstitial the rules allow, and a network that
// never answers holds up nothing.
#include <gtest/gtest.h>

#include "core/BaseGame.h"
#include "engine/core/Entity.h"
#include "engine/core/Preferences.h"
#include "engine/core/Query.h"
#include "engine/ui/Button.h"
#include "monetisation/AdMediation.h"
#include "monetisation/AdNetworkStandIn.h"
#include "tests/core/GameViewFixture.h"
#include "ui/MenuServices.h"
#include "ui/ResultView.h"

namespace {

using namespace engine;

class AdsLevelFlowTest : public GameViewFixture {
protected:
    void SetUp() override {
        GameViewFixture::SetUp();
        Monetisation::AdNetworkStandIn::Install();
        Preferences::SetFloat("ads_video_length", 2);
        Preferences::SetFloat("ads_close_delay", 1);
    }
    void TearDown() override {
        MenuServices::Reset();
        GameViewFixture::TearDown();
    }
    void StartWithAds(std::vector<std::string> levels) {
        ads = AdMediation::SetUp("key");
        Start(std::move(levels));
    }
    static Button* Close() {
        Entity* e = FindEntity("AdClose");
        return e ? e->GetComponent<Button>() : nullptr;
    }
    // Wins the running level and presses "next" once the result view can take it.
    ResultView* WinAndPressNext() {
        if (BaseGame::BaseGame* game = app->GetCurrentGame()) game->SetWin();
        ResultView* result = nullptr;
        EXPECT_GE(FramesUntil([&] {
                      result = manager->GetActiveView<ResultView>(UILayer::FOREGROUND);
                      return result && view->IsNextLevelReady();
                  }),
                  0);
        if (result) result->OnNextClicked();
        return result;
    }

    AdMediation* ads = nullptr;
};

TEST_F(AdsLevelFlowTest, TheSkipButtonFollowsTheRewardedVideoAndSkipsOnlyForTheReward) {
    StartWithAds({"A_1", "B_1", "C_1"});
    EXPECT_FALSE(view->SkipButton->interactable) << "no video loaded yet";
    ASSERT_GE(FramesUntil([&] { return view->SkipButton->interactable; }), 0);

    // Closed early: no reward, no skip; the button comes back with the next video.
    view->SkipButton->Press();
    EXPECT_FALSE(view->SkipButton->interactable);
    Frames(30);
    ASSERT_NE(Close(), nullptr);
    Close()->Press();
    Frames(30);
    EXPECT_EQ(app->levelIndexPos, 0);
    ASSERT_GE(FramesUntil([&] { return view->SkipButton->interactable; }), 0);

    // Watched to the end: the level is skipped once the reward has come after the close.
    view->SkipButton->Press();
    Frames(2 * 60 + 10);
    EXPECT_EQ(app->levelIndexPos, 0) << "the skip waits for the reward";
    Close()->Press();
    ASSERT_GE(FramesUntil([&] { return app->levelIndexPos == 1 && !view->IsLoadingLevel(); }), 0);
    EXPECT_EQ(view->state, GameView::State::RUN);
}

TEST_F(AdsLevelFlowTest, NextWaitsForAnInterstitialTheRulesAllow) {
    StartWithAds({"A_1", "B_1", "C_1"});
    ads->SetAdsFrequency(AdsFrequencyDef{0, 0, 0, 0});
    Frames(90);  // the interstitial loads
    WinAndPressNext();
    Frames(30);
    ASSERT_NE(FindEntity("AdInterstitialOverlay"), nullptr);
    EXPECT_EQ(app->levelIndexPos, 1) << "the progression moved on, the swap waits";
    EXPECT_NE(manager->GetActiveView<ResultView>(UILayer::FOREGROUND), nullptr);
    ASSERT_GE(FramesUntil([&] { return Close() != nullptr; }), 0);
    Close()->Press();
    ASSERT_GE(FramesUntil([&] {
                  return manager->GetActiveView<ResultView>(UILayer::FOREGROUND) == nullptr &&
                         view->state == GameView::State::RUN;
              }),
              0);

    // Right after the default gap of 90 s has not passed: "next" goes on at once.
    ads->SetAdsFrequency(AdsFrequencyDef{});
    Frames(90);
    WinAndPressNext();
    Frames(5);
    EXPECT_EQ(FindEntity("AdInterstitialOverlay"), nullptr);
    ASSERT_GE(FramesUntil([&] { return manager->GetActiveView<ResultView>(UILayer::FOREGROUND) == nullptr; }),
              0);
}

TEST_F(AdsLevelFlowTest, ANetworkThatNeverAnswersHoldsUpNothing) {
    Preferences::SetInt("ads_silent", 1);
    StartWithAds({"A_1", "B_1", "C_1"});
    ads->SetAdsFrequency(AdsFrequencyDef{0, 0, 0, 0});
    Frames(600);
    EXPECT_FALSE(view->SkipButton->interactable);
    view->SkipButton->Press();
    WinAndPressNext();
    ASSERT_GE(FramesUntil([&] {
                  return app->levelIndexPos == 1 && view->state == GameView::State::RUN &&
                         manager->GetActiveView<ResultView>(UILayer::FOREGROUND) == nullptr;
              }),
              0);
}

}  // namespace
