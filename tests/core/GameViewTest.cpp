// The level loop of the game view over the placeholder level: win, result, preload, "next", swap; loss and
// replay; the fallback scene; steady entity counts over many swaps.
#include <gtest/gtest.h>

#include <functional>

#include "core/GameApplication.h"
#include "core/GameView.h"
#include "core/PlaceholderGame.h"
#include "engine/core/Application.h"
#include "engine/core/Entity.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "localisation/Localization.h"
#include "tests/core/GameViewFixture.h"
#include "ui/ResultIcon.h"
#include "ui/UIManager.h"

namespace {

using namespace engine;

// Drives the game view through real frames, with the placeholder standing in for levels such as
// A_1 that have no scene in the build list. Progression still goes by the requested names.
class GameViewTest : public GameViewFixture {
protected:
    // Null when no game is set or when it is of another type.
    Core::PlaceholderGame* Game() const {
        return dynamic_cast<Core::PlaceholderGame*>(app->GetCurrentGame());
    }
    // Runs until a new game (not `old`) is running.
    bool UntilNewGameRuns(BaseGame::BaseGame* old) {
        // The state alone is not enough, since it may still be RUN for the old level; the game
        // must also have changed and loading must be over. The old pointer is only compared, never
        // followed, because that game may be gone by now.
        return FramesUntil([&] {
                   return view->state == GameView::State::RUN && app->GetCurrentGame() &&
                          app->GetCurrentGame() != old && !view->IsLoadingLevel();
               }) >= 0;
    }
};

// Neither name is in the build list, so the view loads the fallback scene and takes over its name.
// The title still counts by progression and reads LEVEL 1.
TEST_F(GameViewTest, LevelWithoutSceneRunsTheFallbackLevel) {
    Start({"NoSuch_1", "NoSuch_2"});
    ASSERT_NE(Game(), nullptr);
    EXPECT_EQ(view->levelName, "RidgeGlide_1");
    EXPECT_EQ(World::Get().scenes().GetActiveScene(), view->levelScene());
    EXPECT_FALSE(Game()->lastBeginWasRefresh);
    EXPECT_EQ(view->levelTitle->text, "LEVEL 1");
    // Its hint and result texts are the fallback scene's, not the unknown level's text ids.
    ASSERT_NE(Localization::GetTextWithID("RIDGEGLIDE_1"), "RIDGEGLIDE_1");
    EXPECT_EQ(view->dialogContent->text, Localization::GetTextWithID("RIDGEGLIDE_1"));
    Game()->SetWin();
    ASSERT_GE(FramesUntil([&] { return view->state == GameView::State::RESULT; }), 0);
    EXPECT_EQ(view->endContent, Localization::GetTextWithID("END_RIDGEGLIDE_1"));
    EXPECT_NE(view->endContent, "END_NOSUCH_1");
}

// A win is recorded and saved by the time the result shows, but the swap waits for "next". A press
// that comes before the preloaded scene is ready is dropped, not kept for later: thirty frames
// after the scene is ready the first game is still the current one.
TEST_F(GameViewTest, WinRecordsShowsResultAndSwapsOnlyAfterNext) {
    Start({"A_1", "B_1", "C_1"});
    BaseGame::BaseGame* first = Game();
    first->SetWin();
    ASSERT_GE(FramesUntil([&] { return view->state == GameView::State::RESULT; }), 0);
    EXPECT_EQ(view->gameResult, GameView::GameResult::WIN);
    EXPECT_EQ(app->savedLevelHashes.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(dataDir / "game.bin"));
    EXPECT_NE(manager->GetActiveView<UIView>(UILayer::FOREGROUND), nullptr);

    // "next" before the preloaded scene is ready is not heard.
    view->ShowNextLevel();
    ASSERT_GE(FramesUntil([&] { return view->IsNextLevelReady(); }), 0);
    Frames(30);
    EXPECT_EQ(view->state, GameView::State::RESULT);
    EXPECT_EQ(app->GetCurrentGame(), first);

    view->ShowNextLevel();
    ASSERT_TRUE(UntilNewGameRuns(first));
    ASSERT_GE(FramesUntil([&] { return manager->IsReady(); }), 0);
    EXPECT_FALSE(Game()->lastBeginWasRefresh);
    EXPECT_EQ(view->levelTitle->text, "LEVEL 2");
    EXPECT_EQ(manager->viewStacks[static_cast<int>(UILayer::FOREGROUND)].size(), 2u)
        << "the game view and the new level's HUD: the result view and the old HUD are gone";
    // The old level's scene is gone: one level scene besides the start-up scene and the view stack's.
    int levels = 0;
    // The comparison adds 1 for each scene with the level's name; a 2 would mean that the old
    // level was never unloaded.
    for (Scene* s : World::Get().scenes().loadedScenes()) levels += s->name() == "RidgeGlide_1";
    EXPECT_EQ(levels, 1);
}

// A loss restarts the level without any press. The new game is begun as a refresh, the position
// stays 0 and nothing is recorded.
TEST_F(GameViewTest, LossReplaysTheSameLevelAsRefresh) {
    Start({"A_1", "B_1"});
    BaseGame::BaseGame* first = Game();
    first->SetLose();
    ASSERT_TRUE(UntilNewGameRuns(first));
    EXPECT_EQ(view->gameResult, GameView::GameResult::LOSE);
    EXPECT_TRUE(Game()->lastBeginWasRefresh);
    EXPECT_EQ(app->levelIndexPos, 0);
    EXPECT_TRUE(app->savedLevelHashes.empty());
}

TEST_F(GameViewTest, PlaceholderLevelKeepsItsHUDOverTheGameViewThroughAReplay) {
    Start({"A_1", "B_1"});
    // The HUD is pushed over some frames and may come later than the running game, so it has to be
    // waited for.
    ASSERT_GE(FramesUntil([&] { return static_cast<bool>(Game()->hud); }), 0);
    GeneralHUD* hud = Game()->hud.Get();
    EXPECT_EQ(manager->viewStacks[static_cast<int>(UILayer::FOREGROUND)].back().Get(), hud);
    EXPECT_TRUE(view->IsActive()) << "the HUD leaves the game view shown";
    EXPECT_EQ(hud->target->content->text, "0/1");

    BaseGame::BaseGame* first = Game();
    first->SetLose();
    ASSERT_TRUE(UntilNewGameRuns(first));
    ASSERT_GE(FramesUntil([&] { return static_cast<bool>(Game()->hud); }), 0);
    // The same pointer and a stack of 2 show that a replay neither removes the HUD nor pushes a
    // second one.
    EXPECT_EQ(Game()->hud.Get(), hud) << "a replay reuses the HUD on top";
    EXPECT_EQ(manager->viewStacks[static_cast<int>(UILayer::FOREGROUND)].size(), 2u);

    Game()->Win();
    EXPECT_EQ(hud->target->content->text, "1/1");
}

// With one level in the list there is no next scene, so neither loading nor readiness may show up
// after the result. The closing text must be real text, not empty and not the bare text id.
TEST_F(GameViewTest, WinningTheLastLevelPreloadsNothing) {
    Start({"A_1"});
    Game()->SetWin();
    ASSERT_GE(FramesUntil([&] { return view->state == GameView::State::RESULT; }), 0);
    Frames(30);
    EXPECT_FALSE(view->IsLoadingLevel());
    EXPECT_FALSE(view->IsNextLevelReady());
    EXPECT_FALSE(view->endContent.empty());
    EXPECT_NE(view->endContent, "UI_COMEBACKTOMOROW");
}

// Outside debug mode NextLevel leaves the level where it is, and the button cannot be pressed. In
// debug mode the same call moves on from a running level that was not won.
TEST_F(GameViewTest, SkipNeedsDebugModeUntilAdvertsExist) {
    Start({"A_1", "B_1"});
    EXPECT_FALSE(view->SkipButton->interactable);
    view->NextLevel();
    Frames(30);
    EXPECT_EQ(app->levelIndexPos, 0);

    app->EnableDebugMode();
    BaseGame::BaseGame* first = Game();
    view->NextLevel();
    ASSERT_TRUE(UntilNewGameRuns(first));
    EXPECT_EQ(app->levelIndexPos, 1);
    EXPECT_TRUE(view->SkipButton->interactable);
}

// The count is compared after every replay, not just at the end, so a single entity left behind
// fails at the round that left it.
TEST_F(GameViewTest, TwentyReplaysLeaveTheEntityCountSteady) {
    Start({"A_1", "B_1"});
    size_t before = EntityCount();
    for (int i = 0; i < 20; ++i) {
        BaseGame::BaseGame* old = Game();
        view->ResetButton->Press();
        ASSERT_TRUE(UntilNewGameRuns(old)) << "replay " << i;
        ASSERT_EQ(EntityCount(), before) << "replay " << i;
    }
}

// Unlike Start, the callback does not call SetReady. The level loads and its game becomes current,
// but sixty frames later the view is still in PREPARE and the game IDLE; SetReady is what lets it
// begin.
TEST_F(GameViewTest, FirstLevelBeginsOnlyOnceReady) {
    app->GenerateLevelList({"A_1"});
    manager->PushView("UI/Views/GameView", UILayer::FOREGROUND, [this](UIView* v) {
        view = dynamic_cast<GameView*>(v);
        view->Begin();
    });
    ASSERT_GE(FramesUntil([&] { return view && !view->IsLoadingLevel() && app->GetCurrentGame(); }), 0);
    Frames(60);
    EXPECT_EQ(view->state, GameView::State::PREPARE);
    EXPECT_FALSE(app->GetCurrentGame()->HasEnd());
    EXPECT_EQ(app->GetCurrentGame()->runState, BaseGame::BaseGame::RunState::IDLE);
    view->SetReady();
    ASSERT_GE(FramesUntil([&] { return view->state == GameView::State::RUN; }), 0);
}

// The check ignores case and also accepts longer names: findchange_61 counts because it begins
// with findchange_6, while FindChange_5 does not. None of these has a scene, so the name comes
// from the progression, not from the fallback scene.
TEST_F(GameViewTest, CompletingFindChange6AlsoPushesTheRatingView) {
    struct Case {
        const char* level;
        bool rating;
    };
    for (Case c : {Case{"FindChange_6", true}, Case{"findchange_61", true}, Case{"FindChange_5", false}}) {
        SCOPED_TRACE(c.level);
        // Gives each case a fresh world and view stack. The calls stay paired, because gtest runs
        // SetUp before the test body and TearDown after it.
        TearDown();
        SetUp();
        Start({c.level, "Z_1"});
        Game()->SetWin();
        ASSERT_GE(FramesUntil([&] { return view->state == GameView::State::RESULT && manager->IsReady(); }),
                  0);
        Frames(5);
        EXPECT_EQ(manager->viewStacks[static_cast<int>(UILayer::OVERLAY)].size(), c.rating ? 1u : 0u);
    }
}

// At 60 frames a second, 4 * 60 frames are 4 seconds and the bubble is still up; 80 more make 320
// frames, about 5.3 seconds, past the limit of five.
TEST_F(GameViewTest, SpeechBubbleHidesAfterFiveSecondsOrWhenTheGameEnds) {
    Start({"A_1", "B_1"});
    // The bubble is the parent of the text, so hiding it hides both.
    Entity* bubble = view->dialogContent->entity().parent();
    EXPECT_TRUE(bubble->activeSelf());
    Frames(4 * 60);
    EXPECT_TRUE(bubble->activeSelf());
    Frames(80);
    EXPECT_FALSE(bubble->activeSelf());

    view->TriggerDialog("Bite!");
    EXPECT_EQ(view->dialogContent->text, "Bite!");
    EXPECT_TRUE(bubble->activeSelf());
    Game()->SetLose();
    // Far less than five seconds, so it is the end of the game that hides the bubble, not the
    // timer.
    Frames(2);
    EXPECT_FALSE(bubble->activeSelf());
}

// The two callbacks may come in either order, and the skip happens once both have arrived. A close
// alone leaves the position at 0; the reward that follows completes the pair and moves it to 1,
// without debug mode.
TEST_F(GameViewTest, RewardedSkipNeedsBothTheRewardAndTheClose) {
    Start({"A_1", "B_1", "C_1"});
    view->OnRewardedVideoClosed();
    Frames(10);
    EXPECT_EQ(app->levelIndexPos, 0) << "closed without a reward";

    BaseGame::BaseGame* first = Game();
    view->OnRewardedVideoReward();  // after the close: still a skip
    ASSERT_TRUE(UntilNewGameRuns(first));
    EXPECT_EQ(app->levelIndexPos, 1);
}

}  // namespace
