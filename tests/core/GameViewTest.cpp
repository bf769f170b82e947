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

// Each test drives the game view frame by frame: Start() brings up a first level, SetWin(),
// SetLose() or a view call ends it, and frames then run until a state or condition holds. A swap
// or replay is recognised by GetCurrentGame() returning another pointer, so tests save the old one
// before they trigger the change. The waits give -1 at their frame limit, which is why they sit in
// ASSERT_GE(..., 0): a stuck level loop stops the test there instead of failing the later checks.
class GameViewTest : public GameViewFixture {
protected:
    // Looked up afresh on each call, so after a swap it gives the new game. It is null while no
    // game is current, or if the current one is not a placeholder.
    Core::PlaceholderGame* Game() const {
        return dynamic_cast<Core::PlaceholderGame*>(app->GetCurrentGame());
    }
    // Runs until a new game (not `old`) is running.
    bool UntilNewGameRuns(BaseGame::BaseGame* old) {
        // The state alone is not enough: just after SetWin() or a reset it can still be RUN for
        // the old game, so the pointer must have changed too. `old` is only compared, never
        // dereferenced, so it may already be destroyed.
        return FramesUntil([&] {
                   return view->state == GameView::State::RUN && app->GetCurrentGame() &&
                          app->GetCurrentGame() != old && !view->IsLoadingLevel();
               }) >= 0;
    }
};

// Neither name is in the fixture's build list, so the view has to take the fallback scene and go
// by that scene's name from then on.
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

TEST_F(GameViewTest, WinRecordsShowsResultAndSwapsOnlyAfterNext) {
    Start({"A_1", "B_1", "C_1"});
    BaseGame::BaseGame* first = Game();
    first->SetWin();
    ASSERT_GE(FramesUntil([&] { return view->state == GameView::State::RESULT; }), 0);
    EXPECT_EQ(view->gameResult, GameView::GameResult::WIN);
    // The win is recorded and saved by the time the result shows, before "next" is pressed.
    EXPECT_EQ(app->savedLevelHashes.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(dataDir / "game.bin"));
    EXPECT_NE(manager->GetActiveView<UIView>(UILayer::FOREGROUND), nullptr);

    // "next" before the preloaded scene is ready is not heard.
    view->ShowNextLevel();
    ASSERT_GE(FramesUntil([&] { return view->IsNextLevelReady(); }), 0);
    // The early press must not be remembered either: with the next scene ready, 30 more frames
    // still leave the first game current.
    Frames(30);
    EXPECT_EQ(view->state, GameView::State::RESULT);
    EXPECT_EQ(app->GetCurrentGame(), first);

    view->ShowNextLevel();
    ASSERT_TRUE(UntilNewGameRuns(first));
    // The new level can run while the result view is still leaving, so the stack is counted only
    // once the manager has settled.
    ASSERT_GE(FramesUntil([&] { return manager->IsReady(); }), 0);
    EXPECT_FALSE(Game()->lastBeginWasRefresh);
    // The title follows the position in the order of play, not the number in the name: B_1 at
    // index 1 shows as 2.
    EXPECT_EQ(view->levelTitle->text, "LEVEL 2");
    EXPECT_EQ(manager->viewStacks[static_cast<int>(UILayer::FOREGROUND)].size(), 2u)
        << "the game view and the new level's HUD: the result view and the old HUD are gone";
    // The old level's scene is gone: one level scene besides the start-up scene and the view stack's.
    int levels = 0;
    // Every level here runs the same fallback scene, so an old level left loaded would raise this
    // count to 2.
    for (Scene* s : World::Get().scenes().loadedScenes()) levels += s->name() == "RidgeGlide_1";
    EXPECT_EQ(levels, 1);
}

TEST_F(GameViewTest, LossReplaysTheSameLevelAsRefresh) {
    Start({"A_1", "B_1"});
    BaseGame::BaseGame* first = Game();
    first->SetLose();
    ASSERT_TRUE(UntilNewGameRuns(first));
    // The result of the lost game is still there after the replay has started, while a reset by
    // hand leaves UNKNOWN.
    EXPECT_EQ(view->gameResult, GameView::GameResult::LOSE);
    EXPECT_TRUE(Game()->lastBeginWasRefresh);
    EXPECT_EQ(app->levelIndexPos, 0);
    EXPECT_TRUE(app->savedLevelHashes.empty());
}

TEST_F(GameViewTest, PlaceholderLevelKeepsItsHUDOverTheGameViewThroughAReplay) {
    Start({"A_1", "B_1"});
    // The HUD may arrive after the level has begun to run, so it is waited for before its pointer
    // is taken.
    ASSERT_GE(FramesUntil([&] { return static_cast<bool>(Game()->hud); }), 0);
    GeneralHUD* hud = Game()->hud.Get();
    EXPECT_EQ(manager->viewStacks[static_cast<int>(UILayer::FOREGROUND)].back().Get(), hud);
    EXPECT_TRUE(view->IsActive()) << "the HUD leaves the game view shown";
    EXPECT_EQ(hud->target->content->text, "0/1");

    BaseGame::BaseGame* first = Game();
    first->SetLose();
    ASSERT_TRUE(UntilNewGameRuns(first));
    ASSERT_GE(FramesUntil([&] { return static_cast<bool>(Game()->hud); }), 0);
    EXPECT_EQ(Game()->hud.Get(), hud) << "a replay reuses the HUD on top";
    EXPECT_EQ(manager->viewStacks[static_cast<int>(UILayer::FOREGROUND)].size(), 2u);

    // Winning the replayed game must move the counter of the HUD held since the first run, which
    // shows that the reused HUD serves the new game.
    Game()->Win();
    EXPECT_EQ(hud->target->content->text, "1/1");
}

TEST_F(GameViewTest, WinningTheLastLevelPreloadsNothing) {
    Start({"A_1"});
    Game()->SetWin();
    ASSERT_GE(FramesUntil([&] { return view->state == GameView::State::RESULT; }), 0);
    // Time for a preload to begin, if one were wrongly asked for; the two checks below rule out
    // both a load in progress and a finished one.
    Frames(30);
    EXPECT_FALSE(view->IsLoadingLevel());
    EXPECT_FALSE(view->IsNextLevelReady());
    EXPECT_FALSE(view->endContent.empty());
    // Equal to the id would mean that the raw text id had reached the player instead of its text.
    EXPECT_NE(view->endContent, "UI_COMEBACKTOMOROW");
}

TEST_F(GameViewTest, SkipNeedsDebugModeUntilAdvertsExist) {
    Start({"A_1", "B_1"});
    EXPECT_FALSE(view->SkipButton->interactable);
    // Called directly, past the disabled button, so the view itself has to refuse the skip.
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

TEST_F(GameViewTest, TwentyReplaysLeaveTheEntityCountSteady) {
    Start({"A_1", "B_1"});
    size_t before = EntityCount();
    for (int i = 0; i < 20; ++i) {
        BaseGame::BaseGame* old = Game();
        view->ResetButton->Press();
        ASSERT_TRUE(UntilNewGameRuns(old)) << "replay " << i;
        // Checked after each replay with no extra frames, so the old level's entities must be gone
        // by the time the new game runs.
        ASSERT_EQ(EntityCount(), before) << "replay " << i;
    }
}

TEST_F(GameViewTest, FirstLevelBeginsOnlyOnceReady) {
    app->GenerateLevelList({"A_1"});
    manager->PushView("UI/Views/GameView", UILayer::FOREGROUND, [this](UIView* v) {
        view = dynamic_cast<GameView*>(v);
        // Begin() without the SetReady() that Start() adds: the level loads and its game exists,
        // but it must wait in PREPARE, with the game IDLE, until SetReady() is called.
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

TEST_F(GameViewTest, CompletingFindChange6AlsoPushesTheRatingView) {
    struct Case {
        const char* level;
        bool rating;
    };
    // The second case shows that the match ignores case and accepts 61 as well, since it starts
    // with 6. Each case has a single win, so the rule of the sixth win cannot bring up the view
    // here.
    for (Case c : {Case{"FindChange_6", true}, Case{"findchange_61", true}, Case{"FindChange_5", false}}) {
        SCOPED_TRACE(c.level);
        // GoogleTest calls SetUp() and TearDown() once per test, so the loop restarts the fixture
        // by hand for each case. Tearing down first keeps the calls paired: the first one ends the
        // automatic SetUp(), and the last SetUp() is ended by the automatic TearDown().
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

TEST_F(GameViewTest, SpeechBubbleHidesAfterFiveSecondsOrWhenTheGameEnds) {
    Start({"A_1", "B_1"});
    Entity* bubble = view->dialogContent->entity().parent();
    EXPECT_TRUE(bubble->activeSelf());
    // At 60 frames a second this is 4 s, still within the 5 s; the 80 frames below bring it to
    // 320, about 5.3 s.
    Frames(4 * 60);
    EXPECT_TRUE(bubble->activeSelf());
    Frames(80);
    EXPECT_FALSE(bubble->activeSelf());

    view->TriggerDialog("Bite!");
    EXPECT_EQ(view->dialogContent->text, "Bite!");
    EXPECT_TRUE(bubble->activeSelf());
    Game()->SetLose();
    // Two frames are far less than the new hint's 5 s, so only the end of the game can have hidden
    // the bubble.
    Frames(2);
    EXPECT_FALSE(bubble->activeSelf());
}

TEST_F(GameViewTest, RewardedSkipNeedsBothTheRewardAndTheClose) {
    Start({"A_1", "B_1", "C_1"});
    view->NextLevel();  // no adverts in this run: the close comes at once
    Frames(10);
    EXPECT_EQ(app->levelIndexPos, 0) << "closed without a reward";

    BaseGame::BaseGame* first = Game();
    view->OnRewardedVideoReward();  // after the close: still a skip
    ASSERT_TRUE(UntilNewGameRuns(first));
    EXPECT_EQ(app->levelIndexPos, 1);
}

TEST_F(GameViewTest, ARewardedVideoEndingAfterTheLevelWasDecidedSkipsNothing) {
    struct Case {
        const char* name;
        bool win;  // the level under the video is won, else lost
    };
    for (Case c : {Case{"won under the video", true}, Case{"lost under the video", false}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // Three levels leave room for a wrong second step: a win that also counted the reward
        // would put the index at 2.
        Start({"A_1", "B_1", "C_1"});
        view->NextLevel();  // the video "closes" at once; its reward is still to come
        BaseGame::BaseGame* first = Game();
        if (c.win)
            first->SetWin();
        else
            first->SetLose();
        // Lets the view notice the decided game before the reward arrives.
        Frames(2);
        view->OnRewardedVideoReward();
        if (c.win) {
            ASSERT_GE(FramesUntil([&] { return view->IsNextLevelReady(); }), 0);
            EXPECT_EQ(app->levelIndexPos, 1) << "the win moved on once, the video not at all";
            // The helper calls SetWin() again on the game already won, so the checks below also
            // show that a repeated win neither moves the index nor saves a second hash.
            ASSERT_TRUE(SwapToNextLevel());
            EXPECT_EQ(app->levelIndexPos, 1);
            EXPECT_EQ(app->savedLevelHashes.size(), 1u);
        } else {
            ASSERT_TRUE(UntilNewGameRuns(first));
            EXPECT_EQ(app->levelIndexPos, 0) << "the lost level replays; nothing was skipped";
        }
        Frames(30);
        EXPECT_EQ(manager->viewStacks[static_cast<int>(UILayer::FOREGROUND)].size(), 2u);
    }
}

// Reset and skip tapped once the level is decided: the flow goes on as if they had not been tapped, one load
// at a time, one result view, the right level next.
TEST_F(GameViewTest, ResetAndSkipAreIgnoredOnceTheLevelIsDecided) {
    struct Case {
        const char* name;
        bool skip;          // debug skip, else reset
        bool win;           // the level is won, else lost
        bool atResultView;  // tapped on the result view, else under the result icon
    };
    // A loss has no case on the result view, because it goes from the icon straight to the replay.
    const Case cases[] = {
        {"reset under the win icon", false, true, false},   {"skip under the win icon", true, true, false},
        {"reset on the result view", false, true, true},    {"skip on the result view", true, true, true},
        {"reset under the loss icon", false, false, false}, {"skip under the loss icon", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // Debug mode makes a skip take effect at once, so the skip cases test that the decided
        // level blocks it, not that a reward is lacking.
        app->EnableDebugMode();
        Start({"A_1", "B_1", "C_1"});
        BaseGame::BaseGame* first = Game();
        if (c.win)
            first->SetWin();
        else
            first->SetLose();
        ASSERT_GE(FramesUntil([&] { return view->state == GameView::State::SHOW_ICON; }), 0);
        if (c.atResultView) {
            ASSERT_GE(FramesUntil([&] { return view->state == GameView::State::RESULT; }), 0);
            Frames(1);
        }
        // Every frame of the window, not one moment: the icon's last frames are where it broke.
        for (int i = 0; i < 240 && view->state != GameView::State::RUN; ++i) {
            if (c.skip)
                view->NextLevel();
            else
                view->RefreshLevel();
            // "next" is held back for the first 100 frames, so that the taps also fall on a result
            // view whose next level is already preloaded.
            if (view->state == GameView::State::RESULT && view->IsNextLevelReady() && i > 100)
                view->ShowNextLevel();
            Frames(1);
        }
        ASSERT_TRUE(UntilNewGameRuns(first));
        ASSERT_GE(FramesUntil([&] { return manager->IsReady(); }), 0);
        EXPECT_EQ(app->levelIndexPos, c.win ? 1 : 0);
        EXPECT_EQ(view->levelTitle->text, c.win ? "LEVEL 2" : "LEVEL 1");
        EXPECT_EQ(manager->viewStacks[static_cast<int>(UILayer::FOREGROUND)].size(), 2u)
            << "the game view and the level's HUD, no result view left over";
        int levels = 0;
        for (Scene* s : World::Get().scenes().loadedScenes()) levels += s->name() == "RidgeGlide_1";
        EXPECT_EQ(levels, 1);
    }
}

TEST_F(GameViewTest, NextTappedOnEveryFrameFromTheWinOnLeavesOneHUD) {
    Start({"A_1", "B_1", "C_1"});
    // Two wins in a row: a stray view left by the first swap would also break the second.
    for (const char* title : {"LEVEL 2", "LEVEL 3"}) {
        SCOPED_TRACE(title);
        BaseGame::BaseGame* old = Game();
        old->SetWin();
        // The taps start under the win icon and go on through the result view's fade-in.
        for (int i = 0; i < 600 && (Game() == old || view->state != GameView::State::RUN); ++i) {
            view->ShowNextLevel();
            Frames(1);
        }
        ASSERT_TRUE(UntilNewGameRuns(old));
        ASSERT_GE(FramesUntil([&] { return manager->IsReady() && static_cast<bool>(Game()->hud); }), 0);
        EXPECT_EQ(view->levelTitle->text, title);
        const auto& stack = manager->viewStacks[static_cast<int>(UILayer::FOREGROUND)];
        int huds = 0, others = 0;
        // The views are told apart by type and pointer, since the stack size alone would miss a
        // result view standing in for the HUD.
        for (const auto& v : stack) {
            if (dynamic_cast<GeneralHUD*>(v.Get()))
                ++huds;
            else if (v.Get() != view)
                ++others;
        }
        EXPECT_EQ(huds, 1) << "one HUD, the new level's";
        EXPECT_EQ(others, 0) << "no result view left over";
        EXPECT_EQ(stack.back().Get(), Game()->hud.Get());
    }
}

TEST_F(GameViewTest, AReplayShowsNoLossIconWhileTheLevelReloads) {
    Start({"A_1", "B_1"});
    for (bool skip : {false, true}) {
        SCOPED_TRACE(skip ? "skip" : "reset");
        // Turned on only for the second round, so the reset runs without debug mode.
        if (skip) app->EnableDebugMode();
        BaseGame::BaseGame* old = Game();
        if (skip)
            view->NextLevel();
        else
            view->RefreshLevel();
        int iconFrames = 0;
        ASSERT_GE(FramesUntil([&] {
                      // The condition is evaluated once per frame, so it doubles as a counter of
                      // the frames in which the icon was active.
                      iconFrames += view->resultIcon->entity().activeSelf();
                      return view->state == GameView::State::RUN && Game() && Game() != old &&
                             !view->IsLoadingLevel();
                  }),
                  0);
        EXPECT_EQ(iconFrames, 0);
        EXPECT_EQ(view->gameResult, GameView::GameResult::UNKNOWN);
    }
}

TEST_F(GameViewTest, HiddenHudHidesTheWholeSpeechBubble) {
    Start({"A_1", "B_1"});
    Entity* bubble = view->dialogContent->entity().parent();
    ASSERT_TRUE(bubble->activeInHierarchy());
    view->EnableHUD(false);
    EXPECT_FALSE(bubble->activeInHierarchy());
    // No frames run between this hint and EnableHUD(true), so its 5 s cannot run out while it is
    // hidden.
    view->TriggerDialog("Bite!");
    EXPECT_FALSE(bubble->activeInHierarchy()) << "a hint while the HUD is hidden stays hidden";
    view->EnableHUD(true);
    EXPECT_TRUE(bubble->activeInHierarchy()) << "the hint is still within its 5 s";
    EXPECT_EQ(view->dialogContent->text, "Bite!");
}

TEST_F(GameViewTest, TheRatingViewShowsOnceOnTheSixthWin) {
    struct Case {
        const char* level;
        size_t winsBefore, winsAfter;
        bool shows;
    };
    // The count rule needs the step from 5 to 6: 6 to 6, a win that added nothing, shows no view.
    // A FindChange_6 name shows it at any count, such as 9 to 10.
    const Case cases[] = {
        {"SpitChain_3", 5, 6, true},  {"SpitChain_3", 4, 5, false}, {"SpitChain_3", 6, 7, false},
        {"SpitChain_3", 6, 6, false}, {"FindChange_6", 0, 1, true}, {"x_findchange_61", 9, 10, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GameView::ShowsRating(c.level, c.winsBefore, c.winsAfter), c.shows)
            << c.level << " " << c.winsBefore << "->" << c.winsAfter;

    // In play: six different levels won in a row; the rating view comes up on the sixth result only.
    Start({"A_1", "B_1", "C_1", "D_1", "E_1", "F_1", "G_1"});
    for (int win = 1; win <= 6; ++win) {
        SCOPED_TRACE(testing::Message() << "win " << win);
        Game()->SetWin();
        ASSERT_GE(FramesUntil([&] { return view->state == GameView::State::RESULT && manager->IsReady(); }),
                  0);
        Frames(5);
        EXPECT_EQ(manager->viewStacks[static_cast<int>(UILayer::OVERLAY)].size(), win == 6 ? 1u : 0u);
        // After the sixth win the rating view stays open and the loop is over, so no swap is
        // needed.
        if (win < 6) {
            ASSERT_TRUE(SwapToNextLevel());
        }
    }
}

}  // namespace
