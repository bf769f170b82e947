// LatchPuzzle's solver model played on real levels through the level flow: its taps land on the pins they
// name, waits shift the moment, and its losing input frees a gunner where a level has one.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/FileSystem.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "tests/support/EngineFixture.h"
#include "tools/level-solver/Solver.h"

using namespace LevelSolver;

namespace {

// Loads the build list from the data path after the engine's own set-up, before any level is run
// by name.
class LatchPuzzleModel : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::World::Get().scenes().LoadBuildListFile(
            engine::FileSystem::Join(engine::Application::dataPath(), "Scenes/build.json"));
    }
    // The choice that pulls `pin` after `wait` seconds.
    static Action Choice(const InputModel& model, const std::string& pin, float wait) {
        // a[0] picks the pin and a[1] the wait. The wait is zeroed for Describe so that the text
        // is the bare "pull" and pin name. The wait is compared exactly, so a plan may use only
        // waits that Choices offers.
        for (const Action& a : model.Choices())
            if (a[1] == wait && model.Describe({a[0], 0}) == "pull " + pin) return a;
        // Records the failure without stopping the test; the empty action only lets the caller go
        // on.
        ADD_FAILURE() << "no choice pulls " << pin;
        return {};
    }
};

// Plans are written as pin names and waits, turned into the model's actions and run. The paired
// cases on LatchPuzzle_4 and LatchPuzzle_6 differ only in order or in wait, so they show that both
// change the result.
TEST_F(LatchPuzzleModel, PlansWinOrLoseAsTheirPinsDecide) {
    struct Case {
        const char* why;
        const char* level;
        std::vector<std::pair<const char*, float>> plan;
        Result result;
    } cases[] = {
        {"the one pin", "LatchPuzzle_1", {{"ZombiePin", 0}}, Result::Won},
        {"the cage first", "LatchPuzzle_2", {{"CagePin", 0}}, Result::Lost},
        {"the barring pin, then the zombie",
         "LatchPuzzle_4",
         {{"WallPin", 0}, {"ZombiePin", 0}},
         Result::Won},
        {"the zombie against the bar", "LatchPuzzle_4", {{"ZombiePin", 0}, {"WallPin", 0}}, Result::Lost},
        {"the crate into the pit, then the zombie",
         "LatchPuzzle_5",
         {{"CratePin", 0}, {"ZombiePin", 0}},
         Result::Won},
        {"the walking human still up on the balcony", "LatchPuzzle_6", {{"ZombiePin", 0}}, Result::Lost},
        {"the walking human coming down", "LatchPuzzle_6", {{"ZombiePin", 2}}, Result::Won},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Runner runner(c.level, (dataDir / c.level).string(), 1);
        // Two probes are needed: the first, without a model, tells the game type that MakeModel
        // takes, and the second reads the level's info through that model.
        auto model = MakeModel(runner.Probe(nullptr).gameType);
        ASSERT_NE(model, nullptr);
        const LevelInfo info = runner.Probe(model.get());
        ASSERT_TRUE(info.ok);
        std::vector<Action> plan;
        // The order is kept, since it is part of the plan: WallPin then ZombiePin wins
        // LatchPuzzle_4, the reverse loses it.
        for (auto& [pin, wait] : c.plan) plan.push_back(Choice(*model, pin, wait));
        EXPECT_EQ(runner.Run(*model, plan, FirstActionTime(info)).result, c.result);
    }
}

TEST_F(LatchPuzzleModel, TheLosingInputFreesTheGunnerOrLeavesTheLevelAlone) {
    struct Case {
        const char* level;
        size_t lines;  // a comment, a press and a lift, or nothing
        Result result;
    } cases[] = {{"LatchPuzzle_2", 3, Result::Lost},
                 {"LatchPuzzle_9", 3, Result::Lost},
                 {"LatchPuzzle_4", 0, Result::Running}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        Runner runner(c.level, (dataDir / c.level).string(), 1);
        auto model = MakeModel(runner.Probe(nullptr).gameType);
        ASSERT_NE(model, nullptr);
        const LevelInfo info = runner.Probe(model.get());
        const double start = FirstActionTime(info);
        // The lines are made for the same start time that the run's end is counted from.
        const auto lines = model->LosingLines(start);
        EXPECT_EQ(lines.size(), c.lines);
        // Runs to 8 past the start. With no lines, as on LatchPuzzle_4, the level must still be
        // undecided by then.
        EXPECT_EQ(runner.RunLines(*model, lines, start + 8).result, c.result);
    }
}

}  // namespace
