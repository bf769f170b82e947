// BulletDodge's solver input model on the real level flow: the script it writes for a path steers the zombie
// to the path's places through the window's pointer events, the finger never leaves the window, and the
// outcomes come from the game's report.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/Backends.h"
#include "engine/core/FileSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Query.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "games/BulletDodge/BulletDodgeGame.h"
#include "games/BulletDodge/solver/BulletDodgeModel.h"
#include "tools/level-solver/Solver.h"

using namespace LevelSolver;

namespace {

class BulletDodgeModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Backends::headless = true;
        engine::Log::SetStdoutEnabled(false);
        engine::World::Reset();
        engine::World::Get().scenes().LoadBuildListFile(
            engine::FileSystem::Join(engine::Application::dataPath(), "Scenes/build.json"));
        dir = (std::filesystem::temp_directory_path() / ("zp-dodge-model-" + std::to_string(getpid())))
                  .string();
    }
    void TearDown() override {
        engine::World::Reset();
        std::filesystem::remove_all(dir);
    }
    // The level's model, prepared on the level as the solver prepares it.
    BulletDodgeModel* Ready(Runner& runner, LevelInfo& info) {
        model = MakeModel(runner.Probe(nullptr).gameType);
        auto* m = dynamic_cast<BulletDodgeModel*>(model.get());
        if (!m) return nullptr;
        info = runner.Probe(m);
        return info.ok ? m : nullptr;
    }
    static std::vector<Action> Path(std::initializer_list<float> offsets) {
        std::vector<Action> out;
        for (float o : offsets) out.push_back({o});
        return out;
    }
    std::string dir;
    std::unique_ptr<InputModel> model;
};

TEST_F(BulletDodgeModelTest, APathsScriptSteersTheZombieToThePathsPlaces) {
    Runner runner("BulletDodge_3", dir, 1);
    LevelInfo info;
    BulletDodgeModel* m = Ready(runner, info);
    ASSERT_NE(m, nullptr);
    const double start = info.firstAction + 0.3;
    // Right to the lane's edge and beyond (kept inside), then back across the centre.
    const auto path = Path({2, 2, 0, -1, -2});
    const std::vector<float> places = m->Targets(path);
    const double end = m->EndOf(path, start);
    runner.RunLines(*m, m->ToScript(path, start), end, end + 0.1);
    auto* game = engine::FindObjectOfType<BulletDodgeGame::Game>();
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(game->Steering());  // nothing hit it on the way
    EXPECT_NEAR(game->zombie->BodyLocalPosition().x, places.back(), 0.02f);
    EXPECT_LT(*std::max_element(places.begin(), places.end()), game->zombie->moveLimitRange);
    EXPECT_GT(*std::max_element(places.begin(), places.end()), game->zombie->moveLimitRange - 0.1f);
}

TEST_F(BulletDodgeModelTest, TheFingerStaysInTheWindowOnAnyPath) {
    Runner runner("BulletDodge_1", dir, 1);
    LevelInfo info;
    BulletDodgeModel* m = Ready(runner, info);
    ASSERT_NE(m, nullptr);
    std::vector<Action> path(30, Action{1.0f});
    path.insert(path.end(), 60, Action{-1.0f});
    for (const std::string& line : m->ToScript(path, 4.0)) {
        std::istringstream in(line);
        double at;
        std::string what;
        float x, y;
        in >> at >> what >> x >> y;
        EXPECT_GE(x, 0.0f) << line;
        EXPECT_LE(x, 540.0f) << line;
    }
}

TEST_F(BulletDodgeModelTest, StandingStillIsShotAndALongWalkAliveIsStillRunning) {
    Runner runner("BulletDodge_1", dir, 1);
    LevelInfo info;
    BulletDodgeModel* m = Ready(runner, info);
    ASSERT_NE(m, nullptr);
    TryResult still = runner.RunLines(*m, {}, info.firstAction, info.firstAction + 30);
    EXPECT_EQ(still.result, Result::Lost);
    EXPECT_GT(still.progress, 0.0f);  // it walked a while first
    EXPECT_LT(still.progress, 1.0f);
    // One step aside, judged before the first shot arrives.
    const auto step = Path({1});
    const double start = info.firstAction + 0.3;
    runner.RunLines(*m, m->ToScript(step, start), start, m->EndOf(step, start) + m->JudgeDelay());
    EXPECT_EQ(m->seen, Result::Running);
}

}  // namespace
