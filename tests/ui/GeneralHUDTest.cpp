// The shipped HUD template pushed over a view stack, as the mini-games push it.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Application.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Prefabs.h"
#include "tests/support/UIFixture.h"
#include "tests/ui/ViewStackFixture.h"
#include "ui/GeneralHUD.h"
#include "ui/UIManager.h"

namespace {

// Exact in binary, so frame counts turn into times without rounding: 32 frames are 1 s.
constexpr float kDt = 1.0f / 32;

// Puts a live UIManager in the world and pushes the HUD onto its foreground layer, so each test
// starts with a loaded view in hud. The assertions in SetUp stop a test early when the template or
// the manager is missing.
class GeneralHUDTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        engine::Application::SetDataPath(RealAssetsPath());
        engine::Entity* original = engine::Prefabs::Load("Prefabs/UI/UIManager");
        ASSERT_NE(original, nullptr);
        // The loaded entity is only the template; the manager is asked for after a live copy has
        // been made from it.
        engine::Entity::Instantiate(*original);
        manager = UIManager::Instance();
        ASSERT_NE(manager, nullptr);
        // The view is handed over through the callback, so hud is not relied on until the loop
        // below has run. The loop stops once the manager is ready, or after 120 frames (3.75 s). A
        // view of another type is cast to null and fails the assertion.
        manager->PushView("UI/HUD/General", UILayer::FOREGROUND,
                          [this](UIView* view) { hud = dynamic_cast<GeneralHUD*>(view); });
        for (int i = 0; i < 120 && !manager->IsReady(); ++i) Frames(1, kDt);
        ASSERT_TRUE(hud) << "the template's view is a GeneralHUD";
    }
    void TearDown() override {
        engine::Prefabs::Clear();
        UITest::TearDown();
    }
    // These helpers follow the HUD's parts without checking them, so they suit only tests that
    // leave the parts in place.
    std::string counterText() const { return hud->target->content->text; }
    bool iconShown() const { return hud->resultIcon->entity().activeSelf(); }
    bool hintShown() const { return hud->hintText->entity().activeSelf(); }

    UIManager* manager = nullptr;
    engine::Ref<GeneralHUD> hud;
};

TEST_F(GeneralHUDTest, TemplateHoldsItsPartsAndLeavesTheViewBelowShown) {
    EXPECT_FALSE(hud->isFullscreen);
    ASSERT_TRUE(hud->target);
    ASSERT_TRUE(hud->resultIcon);
    ASSERT_TRUE(hud->hintText);
    EXPECT_FALSE(iconShown());
    EXPECT_FALSE(hintShown());
}

TEST_F(GeneralHUDTest, CounterFollowsTheGamesTargets) {
    hud->Reset();
    hud->SetTarget(3);
    EXPECT_EQ(counterText(), "0/3");
    // Each call adds one to the reached count and leaves the total alone: 0/3, 1/3, 2/3.
    hud->NextTarget();
    hud->NextTarget();
    EXPECT_EQ(counterText(), "2/3");
    // A replay: the game resets the reused HUD, then sets its targets again.
    hud->Reset();
    hud->SetTarget(5);
    EXPECT_EQ(counterText(), "0/5");
}

class GeneralHUDResultTest : public GeneralHUDTest, public ::testing::WithParamInterface<bool> {};

// Runs once for a win and once for a loss. The icon has to appear at once, show the child and the
// animator state named after the outcome, and hide with no further call from the test.
TEST_P(GeneralHUDResultTest, ResultIconPlaysThenHidesItselfAndAnswersOnlyTheHUD) {
    const bool isWin = GetParam();
    // Someone listening before the HUD loads is dropped: the icon is the HUD's alone.
    int stranger = 0;
    hud->resultIcon->OnFinishPlaying.Add([&] { ++stranger; });
    // Called by hand after the stranger has subscribed, so the zero count at the end shows that
    // loading replaced the earlier listeners.
    hud->OnLoaded();

    hud->ShowResult(isWin);
    EXPECT_TRUE(iconShown());
    // 8 / 32 = 0.25 s, well inside the 1.4 s clip; with the 60 frames further down the total is 68
    // / 32 = 2.125 s, past its end.
    Frames(8, kDt);
    EXPECT_TRUE(iconShown()) << "still playing";
    EXPECT_TRUE(hud->resultIcon->entity().Find(isWin ? "Win" : "Lose")->activeSelf());
    EXPECT_EQ(hud->resultIcon->animator->GetCurrentAnimatorStateInfo().name, isWin ? "Win" : "Lose");
    Frames(60, kDt);  // past the 1.4 s clip
    EXPECT_FALSE(iconShown()) << "hidden when its clip ends";
    EXPECT_EQ(stranger, 0);
}

INSTANTIATE_TEST_SUITE_P(WinAndLose, GeneralHUDResultTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Win" : "Lose"; });

TEST_F(GeneralHUDTest, HintShowsWhenSetAndHidesOnRequest) {
    hud->SetText("Bite them all");
    EXPECT_TRUE(hintShown());
    EXPECT_EQ(hud->hintText->text, "Bite them all");
    // Set while the hint is still up: the new text replaces the old without a hide in between.
    hud->SetText("Faster");
    EXPECT_EQ(hud->hintText->text, "Faster");
    hud->HideText();
    EXPECT_FALSE(hintShown());
    hud->SetText("Again");
    EXPECT_TRUE(hintShown());
}

// The parts are optional to the calls used during play, which do nothing when theirs is null.
TEST_F(GeneralHUDTest, WithoutItsPartsEveryCallIsSafe) {
    hud->hintText = nullptr;
    hud->target = nullptr;
    hud->resultIcon = nullptr;
    hud->SetText("nobody reads this");
    hud->HideText();
    hud->Reset();
    hud->SetTarget(3);
    hud->NextTarget();
    hud->ShowResult(true);
    hud->DeactiveResultIcon();
    // Capture starts only now, so the two errors counted come from OnLoaded alone. The hint text
    // is null as well but adds no error.
    engine::LogCapture log;
    hud->OnLoaded();
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 2u) << "the missing counter and icon are named";
}

}  // namespace
