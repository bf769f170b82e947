#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <optional>

#include "engine/core/Application.h"
#include "engine/core/Backends.h"
#include "engine/core/FileSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Query.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "games/SpitChain/SpitChainGame.h"
#include "tools/level-solver/Evaluator.h"
#include "tools/level-solver/Solver.h"
#include "tools/level-solver/TempFolder.h"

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
        folder.emplace("test");
        dir = folder->path();
    }
    void TearDown() override {
        engine::World::Reset();
        folder.reset();
    }
    std::optional<TempFolder> folder;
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
        std::vector<std::string> lines;
        const double released = model->Lines({c.degrees, c.pull}, 0, start, lines);
        TryResult r = runner.RunLines(*model, lines, released + 0.1);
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
    const double start = FirstActionTime(info);
    for (Action a : {Action{11.4f, 0.49f}, Action{80.0f, 0.15f}}) {
        TryResult first = runner.Run(*model, {a}, start);
        TryResult again = runner.Run(*model, {a}, start);
        ASSERT_TRUE(runner.Snapshot(*model, start));
        TryResult snap = runner.ContinueWith(*model, {a}, start);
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

// Stands in for a game's model: a SpitChain shot, except that a pull of exactly 0.5 kills the try's process.
class CrashingModel final : public InputModel {
public:
    explicit CrashingModel(std::unique_ptr<InputModel> inner) : inner_(std::move(inner)) {}
    std::vector<ParamRange> ActionParams() const override { return inner_->ActionParams(); }
    int MaxActions() const override { return 1; }
    double Rest() const override { return inner_->Rest(); }
    double SettleTime() const override { return inner_->SettleTime(); }
    void Prepare(const BaseGame::BaseGame& game) override { inner_->Prepare(game); }
    double Lines(const Action& a, int i, double at, std::vector<std::string>& out) const override {
        if (a[1] == 0.5f) std::abort();
        return inner_->Lines(a, i, at, out);
    }
    Outcome Judge(const BaseGame::PlayReport& report, double afterLast) override {
        return inner_->Judge(report, afterLast);
    }

private:
    std::unique_ptr<InputModel> inner_;
};

// One evaluator judges every try in forked copies: the results come back in order, a try whose process dies
// counts as lost (though its aim wins) and is counted, and a level whose workers find no model for its game, or
// another game than the run found, fails the batch instead of reporting every try lost (read as "no win").
TEST_F(LevelSolverTest, TheForkEvaluatorCountsACrashedTryAsLost) {
    const ModelFactory real = RegisteredFactory("SpitChainGame.Game");
    ASSERT_TRUE(real);
    Runner runner("SpitChain_1", dir, 1);
    auto model = real();
    const double start = FirstActionTime(runner.Probe(model.get()));
    struct Case {
        const char* what;
        ModelFactory factory;
        std::vector<Result> results;  // empty: the batch fails
        std::vector<bool> crashed;
        std::string expectedGame = "SpitChainGame.Game";
    } cases[] = {
        {"the game's model", real, {Result::Won, Result::Won, Result::Lost}, {false, false, false}},
        {"a model that crashes on one try",
         [&] { return std::make_unique<CrashingModel>(real()); },
         {Result::Won, Result::Lost, Result::Lost},
         {false, true, false}},
        {"no model", ModelFactory{}, {}, {}},
        {"a worker's level turning out another game", real, {}, {}, "GlyphStrikeGame.Game"},
    };
    const std::vector<std::vector<Action>> plans{{{11.4f, 0.49f}}, {{40.0f, 0.5f}}, {{80.0f, 0.15f}}};
    struct PutBack {
        ModelFactory factory;
        ~PutBack() { RegisterModel("SpitChainGame.Game", factory); }
    } putBack{real};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RegisterModel("SpitChainGame.Game", c.factory);
        ForkEvaluator evaluate("SpitChain_1", 1, 2, start);
        evaluate.gameType = c.expectedGame;
        if (c.results.empty()) {
            EXPECT_THROW(evaluate(plans), WorkersFailed);
            continue;
        }
        const std::vector<TryResult> got = evaluate(plans);
        ASSERT_EQ(got.size(), plans.size());
        int64_t crashes = 0;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].result, c.results[i]) << "try " << i;
            EXPECT_EQ(got[i].crashed, c.crashed[i]) << "try " << i;
            crashes += c.crashed[i];
        }
        EXPECT_EQ(evaluate.crashed, crashes);
        EXPECT_EQ(evaluate.tries, 3);
    }
}

// Each run's data folder is its own, also for runs of one process (or of processes in other pid namespaces
// that share a pid): a run finding another run's saved progress there starts another level than its own.
TEST(TempFolderTest, EachFolderIsNewEmptyPrivateAndGoesWithItsOwner) {
    namespace fs = std::filesystem;
    std::string firstPath;
    {
        const TempFolder first("worker");
        const TempFolder second("worker");
        const TempFolder other("main");
        firstPath = first.path();
        const TempFolder* folders[] = {&first, &second, &other};
        for (const TempFolder* f : folders) {
            SCOPED_TRACE(f->path());
            ASSERT_TRUE(fs::is_directory(f->path()));
            EXPECT_TRUE(fs::is_empty(f->path()));
            EXPECT_EQ(fs::status(f->path()).permissions() & fs::perms::all, fs::perms::owner_all);
        }
        EXPECT_NE(first.path(), second.path());
        EXPECT_NE(first.path(), other.path());
        std::ofstream(fs::path(first.path()) / "save.bin") << "progress";
    }
    EXPECT_FALSE(fs::exists(firstPath));
    // A forked copy (a worker's try) that lets its copy of the folder go leaves the folder to its maker.
    std::optional<TempFolder> shared("main");
    const std::string sharedPath = shared->path();
    const pid_t child = fork();
    if (child == 0) {
        shared.reset();
        _exit(0);
    }
    ASSERT_GT(child, 0);
    waitpid(child, nullptr, 0);
    EXPECT_TRUE(fs::is_directory(sharedPath));
    shared.reset();
    EXPECT_FALSE(fs::exists(sharedPath));
}

}  // namespace
