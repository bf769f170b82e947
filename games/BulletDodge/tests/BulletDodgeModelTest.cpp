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
    // Right to the lane's edge and beyond (kept inside), then back across the centre.
    const auto path = Path({2, 2, 0, -1, -2});
    float place = 0, widest = 0;
    for (const Action& a : path) {
        place = m->Next(place, a[0]);
        widest = std::max(widest, place);
    }
    const TryResult r = runner.Run(*m, path, FirstActionTime(info));
    EXPECT_EQ(r.result, Result::Running);  // nothing hit it on the way
    auto* game = engine::FindObjectOfType<BulletDodgeGame::Game>();
    ASSERT_NE(game, nullptr);
    EXPECT_NEAR(game->zombie->BodyLocalPosition().x, place, 0.02f);
    EXPECT_LT(widest, game->zombie->moveLimitRange);
    EXPECT_GT(widest, game->zombie->moveLimitRange - 0.1f);
}

TEST_F(BulletDodgeModelTest, TheFingerStaysInTheWindowOnAnyPath) {
    Runner runner("BulletDodge_1", dir, 1);
    LevelInfo info;
    BulletDodgeModel* m = Ready(runner, info);
    ASSERT_NE(m, nullptr);
    std::vector<Action> path(15, Action{2.0f});
    path.insert(path.end(), 25, Action{-2.0f});
    std::vector<std::string> lines;
    double at = 4.0;
    for (size_t i = 0; i < path.size(); ++i) at = m->Lines(path[i], static_cast<int>(i), at, lines);
    float left = 540, right = 0;
    for (const std::string& line : lines) {
        std::istringstream in(line);
        double t;
        std::string what;
        float x, y;
        in >> t >> what >> x >> y;
        EXPECT_GE(x, 0.0f) << line;
        EXPECT_LE(x, 540.0f) << line;
        left = std::min(left, x);
        right = std::max(right, x);
    }
    // Both edges of the lane were reached.
    EXPECT_LT(left, 270.0f - 0.9f * (270.0f - m->FingerX(-2.9f)));
    EXPECT_GT(right, 270.0f + 0.9f * (m->FingerX(2.9f) - 270.0f));
}

TEST_F(BulletDodgeModelTest, StandingStillIsShotAndAStepAsideIsStillRunning) {
    Runner runner("BulletDodge_1", dir, 1);
    LevelInfo info;
    BulletDodgeModel* m = Ready(runner, info);
    ASSERT_NE(m, nullptr);
    const double start = FirstActionTime(info);
    const TryResult still = runner.RunLines(*m, m->LosingLines(start), start + 30);
    EXPECT_EQ(still.result, Result::Lost);
    EXPECT_GT(still.progress, 0.0f);  // it walked a while first
    EXPECT_LT(still.progress, 1.0f);
    // One step aside, judged long before the first shot arrives.
    EXPECT_EQ(runner.Run(*m, Path({1}), start).result, Result::Running);
}

}  // namespace
