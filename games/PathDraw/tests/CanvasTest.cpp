// The paint canvas: how many stamps a stroke submits (one per brush step along the ground, one for a move on
// the spot or in height only).
#include <gtest/gtest.h>

#include "engine/core/Query.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "games/PathDraw/DrawCanvas.h"
#include "games/PathDraw/PathDrawGame.h"
#include "tests/support/EngineFixture.h"

using namespace engine;
using PathDrawGame::DrawCanvas;
using PathDrawGame::Game;

namespace {

// A failed scene load is only recorded here, because EXPECT_NE does not stop the function. With no
// Game found it returns null, so the caller has to check the result before using it.
DrawCanvas* OpenCanvas() {
    World::Get().scenes().CreateScene("Test");
    EXPECT_NE(World::Get().scenes().LoadSceneNow("PathDraw_1", LoadSceneMode::Additive), nullptr);
    World::Get().Step(1.0f / 60);
    Game* game = FindObjectOfType<Game>();
    if (!game) return nullptr;
    game->BeginGame(false);
    return game->canvasRenderer.Get();
}

class PathDrawCanvas : public EngineTest {};

TEST_F(PathDrawCanvas, AStrokeSubmitsOneStampPerBrushStepAndOneForAMoveOnTheSpot) {
    DrawCanvas* canvas = OpenCanvas();
    ASSERT_NE(canvas, nullptr);
    ASSERT_TRUE(canvas->IsUsable());
    // The expected counts below depend on this spacing. At the levels' 0.01, the half-unit stroke
    // would take about 50 stamps, not 500.
    canvas->maxBrushDistance = 0.001f;
    struct Move {
        const char* name;
        Vector3 from, to;
        long stamps;
    };
    // At 0.001 a step, 0.0035 is 3.5 steps and counts as four. The 0.8 rise would add hundreds of
    // stamps if height counted.
    const Move moves[] = {
        {"no move: one dot", {1, 0, 1}, {1, 0, 1}, 1},
        {"only the height changes: one dot", {1, 0, 1}, {1, 0.8f, 1}, 1},
        {"0.0035 along the ground: four", {1, 0, 1}, {1.0035f, 0, 1}, 4},
        {"0.5 across: five hundred", {0, 0, 0}, {0, 0, -0.5f}, 500},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.name);
        // The count runs on across the rows, which share one canvas, so each row checks only its
        // own increase.
        const long before = canvas->stampCount();
        canvas->Draw(m.from, m.to);
        EXPECT_EQ(canvas->stampCount() - before, m.stamps);
    }
}

}  // namespace
