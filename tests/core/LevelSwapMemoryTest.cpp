// Won levels in a row through the game view: each swap to the next level leaves behind exactly the entities
// the previous swap did (no old level scene, result view or HUD piece piles up), and "next" starts the new
// level without sitting out the result view's fade.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/BaseGame.h"
#include "core/GameApplication.h"
#include "core/GameView.h"
#include "engine/core/Entity.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "localisation/Localization.h"
#include "tests/core/GameViewFixture.h"
#include "ui/UIManager.h"

namespace {

using namespace engine;

using LevelSwapMemoryTest = GameViewFixture;

TEST_F(LevelSwapMemoryTest, TwentySwapsLeaveTheEntityCountSteady) {
    constexpr int SWAPS = 20;
    std::vector<std::string> levels;
    for (int i = 0; i <= SWAPS; ++i) levels.push_back("Swap" + std::to_string(i) + "_1");
    Start(levels);
    ASSERT_GE(FramesUntil([&] { return manager->IsReady(); }), 0);
    const size_t atFirstLevel = EntityCount();
    for (int i = 1; i <= SWAPS; ++i) {
        ASSERT_TRUE(SwapToNextLevel()) << "swap " << i;
        // The rating view of the sixth win is closed, as the player would.
        auto& overlay = manager->viewStacks[static_cast<int>(UILayer::OVERLAY)];
        if (!overlay.empty()) {
            manager->PopView(overlay.back().Get());
            ASSERT_GE(FramesUntil([&] { return manager->IsReady() && overlay.empty(); }), 0);
        }
        EXPECT_EQ(app->levelIndexPos, i);
        ASSERT_EQ(EntityCount(), atFirstLevel) << "after swap " << i;
        ASSERT_EQ(World::Get().scenes().GetActiveScene(), view->levelScene());
    }
}

TEST_F(LevelSwapMemoryTest, NextStartsTheNewLevelWithoutWaitingForTheResultViewToFade) {
    Start({"Swap0_1", "Swap1_1"});
    ASSERT_GE(FramesUntil([&] { return manager->IsReady(); }), 0);
    BaseGame::BaseGame* old = app->GetCurrentGame();
    old->SetWin();
    ASSERT_GE(FramesUntil([&] { return view->IsNextLevelReady() && manager->IsReady(); }), 0);
    view->ShowNextLevel();
    // A 60 Hz frame is 16.7 ms: the swap must fit in 100 ms, so in fewer than six frames.
    int frames = FramesUntil([&] {
        return view->state == GameView::State::RUN && app->GetCurrentGame() != old && !view->IsLoadingLevel();
    });
    ASSERT_GE(frames, 0);
    EXPECT_LT(frames, 6);
}

}  // namespace
