#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <numbers>

#include "engine/core/Application.h"
#include "engine/core/Backends.h"
#include "engine/core/FileSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Query.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "games/SpitChain/SpitChainGame.h"
#include "tools/level-solver/Solver.h"

using namespace LevelSolver;

namespace {

class LevelSolverTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Backends::headless = true;
        engine::Log::SetStdoutEnabled(false);
        engine::World::Reset();
        engine::World::Get().scenes().LoadBuildListFile(
            engine::FileSystem::Join(engine::Application::dataPath(), "Scenes/build.json"));
        dir = (std::filesystem::temp_directory_path() / ("zp-solver-test-" + std::to_string(getpid())))
                  .string();
    }
    void TearDown() override {
        engine::World::Reset();
        std::filesystem::remove_all(dir);
    }
    std::string dir;
};

// The script lines the model writes for an aim are read back by the game, through the window's pointer
// events, the touch zone and its relay, as that same aim.
TEST_F(LevelSolverTest, TheSpitChainModelsScriptAimsTheGameAsAsked) {
    Runner runner("SpitChain_3", dir, 1);
    LevelInfo probe = runner.Probe(nullptr);
    ASSERT_EQ(probe.gameType, "SpitChainGame.Game");
    auto model = MakeModel(probe.gameType);
    ASSERT_NE(model, nullptr);
    LevelInfo info = runner.Probe(model.get());
    ASSERT_TRUE(info.ok);
    EXPECT_GT(info.firstAction, 2.0);  // after the pause and the camera's move
    const double start = info.firstAction + 0.3;
    struct Case {
        float degrees, pull;
    } cases[] = {{45, 0.5f}, {20, 1.0f}, {75, 0.3f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.degrees << " degrees, pull " << c.pull);
        // One frame after the release: the shot is recorded as the last aim.
        TryResult r =
            runner.RunLines(*model, model->ToScript({{c.degrees, c.pull}}, start), start, start + 0.35);
        auto* game = engine::FindObjectOfType<SpitChainGame::Game>();
        ASSERT_NE(game, nullptr);
        EXPECT_NEAR(game->lastPInfo.angle * 180 / std::numbers::pi_v<float>, c.degrees, 0.5f);
        EXPECT_NEAR(game->lastPInfo.speed, c.pull * game->MaxPull() / 3, 0.01f);
        EXPECT_NE(r.result, Result::Won);
    }
}

// The same try gives the same outcome fresh and from a snapshot, and twice in a row.
TEST_F(LevelSolverTest, TriesAreDeterministicFreshAndFromASnapshot) {
    Runner runner("SpitChain_1", dir, 1);
    auto model = MakeModel(runner.Probe(nullptr).gameType);
    ASSERT_NE(model, nullptr);
    LevelInfo info = runner.Probe(model.get());
    const double start = std::ceil((info.firstAction + 0.3) * 10) / 10;
    for (Action a : {Action{11.4f, 0.49f}, Action{80.0f, 0.15f}}) {
        TryResult first = runner.Run(*model, {a}, start);
        TryResult again = runner.Run(*model, {a}, start);
        ASSERT_TRUE(runner.Snapshot(*model, start));
        TryResult snap =
            runner.ContinueWith(*model, model->ToScript({a}, start), start, start + model->SettleTime());
        EXPECT_EQ(first.result, again.result);
        EXPECT_EQ(first.endTime, again.endTime);
        EXPECT_EQ(first.result, snap.result);
        EXPECT_NEAR(first.endTime, snap.endTime, 1e-6);
        EXPECT_EQ(first.progress, snap.progress);
    }
    // The first aim is the level's winning script; the second, a weak lob, falls short.
    EXPECT_EQ(runner.Run(*model, {Action{11.4f, 0.49f}}, start).result, Result::Won);
    EXPECT_EQ(runner.Run(*model, {Action{80.0f, 0.15f}}, start).result, Result::Lost);
}

}  // namespace
