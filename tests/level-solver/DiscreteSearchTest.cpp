#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>

#include "engine/core/Application.h"
#include "engine/core/Backends.h"
#include "engine/core/FileSystem.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "tools/level-solver/DiscreteSearch.h"
#include "tools/level-solver/DrawnDigits.h"
#include "tools/level-solver/Solver.h"
#include "tools/level-solver/TempFolder.h"

using namespace LevelSolver;

namespace {

// A stand-in level: soldiers show digits in this order and each must be drawn in turn; a wrong digit costs a
// life (two lost lose the level), a wait (-1) costs nothing but counts as a step.
struct Lock {
    std::vector<int> code;
    int lives = 2;
    int judged = 0;

    Judged Play(const std::vector<Action>& order) {
        ++judged;
        size_t at = 0;
        int wrong = 0;
        Judged j;
        for (auto& a : order) {
            const int d = static_cast<int>(a[0]);
            if (d < 0) continue;
            if (d == code[at]) {
                if (++at == code.size()) return {Result::Won, static_cast<float>(at), 1};
            } else if (++wrong >= lives) {
                return {Result::Lost, static_cast<float>(at), 1};
            }
        }
        j.progress = static_cast<float>(at);
        j.simulated = 1;
        return j;
    }
    Evaluator Judge() {
        return [this](const std::vector<std::vector<Action>>& prefixes) {
            std::vector<Judged> out;
            for (auto& p : prefixes) out.push_back(Play(p));
            return out;
        };
    }
};

const std::vector<Action> kChoices{{0, 0}, {1, 0}, {2, 0}, {-1, 1}};

// Every order of `length` choices, each played whole.
double BruteShare(Lock& lock, int length) {
    const int n = static_cast<int>(kChoices.size());
    int total = 1, wins = 0;
    for (int i = 0; i < length; ++i) total *= n;
    for (int k = 0; k < total; ++k) {
        std::vector<Action> order;
        for (int i = 0, v = k; i < length; ++i, v /= n) order.push_back(kChoices[static_cast<size_t>(v % n)]);
        wins += lock.Play(order).result == Result::Won;
    }
    return static_cast<double>(wins) / total;
}

TEST(DiscreteSearch, FindsTheShortestOrderAndItsExactShare) {
    struct Case {
        std::vector<int> code;
        int lives;
    };
    for (const Case& c : {Case{{1}, 1}, Case{{2, 0, 1}, 2}, Case{{0, 0, 2, 1}, 1}}) {
        SCOPED_TRACE(c.code.size());
        Lock lock{c.code, c.lives};
        SearchSettings s;
        s.beam = 4;
        SearchResult r = FindShortest(kChoices, lock.Judge(), s);
        ASSERT_TRUE(r.solved);
        ASSERT_EQ(r.length, static_cast<int>(c.code.size()));
        for (size_t i = 0; i < c.code.size(); ++i) EXPECT_EQ(static_cast<int>(r.best[i][0]), c.code[i]);

        // The pruned count agrees with playing every order whole, and judges fewer prefixes than there are.
        const int length = r.length + 1;
        double share = -1, simulated = 0;
        int64_t judgements = 0;
        lock.judged = 0;
        ASSERT_TRUE(ExactShare(kChoices, length, lock.Judge(), 100000, share, judgements, simulated));
        EXPECT_EQ(judgements, lock.judged);
        Lock whole{c.code, c.lives};
        EXPECT_DOUBLE_EQ(share, BruteShare(whole, length));
        EXPECT_GT(share, 0.0);
        if (c.lives == 1) {
            EXPECT_LT(judgements, std::pow(4.0, length));
        }

        // Random orders land near the exact share, and the same seed gives the same figure.
        int64_t rj = 0;
        double rs = 0;
        const ActionPicker pick = [](std::mt19937_64& rng) {
            return kChoices[std::uniform_int_distribution<size_t>(0, kChoices.size() - 1)(rng)];
        };
        const double random = RandomShare(pick, length, 4000, 7, lock.Judge(), rj, rs);
        EXPECT_NEAR(random, share, 0.03);
        EXPECT_EQ(random, RandomShare(pick, length, 4000, 7, lock.Judge(), rj, rs));
    }
}

TEST(DiscreteSearch, GivesUpOutsideItsBudgetAndBeam) {
    Lock lock{{2, 2, 1, 0, 2, 1}, 2};
    double share = -1, simulated = 0;
    int64_t judgements = 0;
    EXPECT_FALSE(ExactShare(kChoices, 6, lock.Judge(), 50, share, judgements, simulated));
    EXPECT_LE(judgements, 50);

    // Too few actions: nothing wins, and the search says so.
    SearchSettings s;
    s.maxActions = 5;
    EXPECT_FALSE(FindShortest(kChoices, lock.Judge(), s).solved);
    s.maxActions = 8;
    // A beam of one still climbs by progress.
    s.beam = 1;
    SearchResult r = FindShortest(kChoices, lock.Judge(), s);
    ASSERT_TRUE(r.solved);
    EXPECT_EQ(r.length, 6);
    EXPECT_TRUE(FindShortest({}, lock.Judge(), s).best.empty());
}

TEST(DiscreteSearch, TakesOnlyTheWinsItsCheckAccepts) {
    // The check stands for other paces: here a win must open with a wait, or nothing is taken.
    struct Case {
        const char* name;
        std::function<bool(const std::vector<Action>&)> accept;
        bool solved;
        std::vector<int> best;
    };
    const auto opensWithWait = [](const std::vector<Action>& plan) { return plan.front()[0] < 0; };
    const auto none = [](const std::vector<Action>&) { return false; };
    for (const Case& c :
         {Case{"any win", {}, true, {2, 1}}, Case{"opens with a wait", opensWithWait, true, {-1, 2, 1}},
          Case{"none", none, false, {}}}) {
        SCOPED_TRACE(c.name);
        Lock lock{{2, 1}, 2};
        SearchSettings s;
        s.beam = 16;  // wide enough to keep the prefixes that open with a wait
        s.maxActions = 4;
        s.accept = c.accept;
        const SearchResult r = FindShortest(kChoices, lock.Judge(), s);
        EXPECT_EQ(r.solved, c.solved);
        std::vector<int> best;
        for (const Action& a : r.best) best.push_back(static_cast<int>(a[0]));
        EXPECT_EQ(best, c.best);
        EXPECT_EQ(r.rejected > 0, static_cast<bool>(c.accept));
    }
}

class DrawingModelTest : public ::testing::Test {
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

TEST_F(DrawingModelTest, StrokesAreOnePointPerFrameAndWaitForTheMomentTheGameReports) {
    Runner runner("GlyphStrike_1", dir, 1);
    auto model = MakeModel(runner.Probe(nullptr).gameType);
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(model->Discrete());
    const LevelInfo info = runner.Probe(model.get());
    ASSERT_TRUE(info.ok);
    const double start = FirstActionTime(info);
    const std::vector<Action> order{{2, 0}, {0, 1}, {1, 0}};
    std::vector<std::string> lines;
    runner.Run(*model, order, start, &lines);
    ASSERT_FALSE(lines.empty());
    std::vector<double> times;
    std::vector<std::string> draws;
    for (auto& l : lines) {
        if (l.rfind("# draw ", 0) == 0) {
            draws.push_back(l.substr(7));
            continue;
        }
        times.push_back(std::stod(l));
    }
    EXPECT_EQ(draws, (std::vector<std::string>{"2", "0", "1"}));
    const size_t n = DrawingModel::kPoints + 1;  // down, the moves, up
    ASSERT_EQ(times.size(), 3 * n);
    for (size_t i = 1; i < times.size(); ++i) {
        if (i == n) {
            // The second stroke waits for the next soldier: the first walks a spawn interval and his rise
            // after play began, well after the first stroke.
            EXPECT_GT(times[i] - times[i - 1], 1.0);
            EXPECT_GT(times[i], info.firstAction + 1.0);
            continue;
        }
        // The third goes as soon as the finger is free.
        if (i == 2 * n)
            EXPECT_NEAR(times[i] - times[i - 1], DrawingModel::kGap + 0.5 / 60, 0.6 / 60);
        else
            EXPECT_NEAR(times[i] - times[i - 1], 1.0 / 60, 2e-3);
    }
    EXPECT_NEAR(std::fmod(times.front() * 60, 1.0), 0.5, 0.01);  // mid-frame
}

// The model reads the game's report: drawing nothing loses GlyphStrike_1 with nobody down, its shipped winning
// script wins, and an unfinished plan is undecided (alive) once its stroke has landed.
TEST_F(DrawingModelTest, GlyphStrikeOutcomesComeFromTheGame) {
    Runner runner("GlyphStrike_1", dir, 1);
    auto model = MakeModel(runner.Probe(nullptr).gameType);
    ASSERT_NE(model, nullptr);
    const LevelInfo info = runner.Probe(model.get());
    ASSERT_TRUE(info.ok);
    TryResult idle = runner.RunLines(*model, {}, info.firstAction + 30);
    EXPECT_EQ(idle.result, Result::Lost);
    EXPECT_EQ(idle.progress, 0);

    auto text =
        engine::FileSystem::ReadText(std::string(ZP_SOURCE_DIR) + "/tests/levels/GlyphStrike_1.script");
    ASSERT_TRUE(text);
    std::vector<std::string> lines;
    std::istringstream in(*text);
    for (std::string l; std::getline(in, l);)
        if (l.find("quit") == std::string::npos) lines.push_back(l);
    TryResult won = runner.RunLines(*model, lines, info.firstAction + 40);
    EXPECT_EQ(won.result, Result::Won);
    EXPECT_GE(won.progress, 1);

    EXPECT_EQ(runner.Run(*model, {{3, 0}}, FirstActionTime(info)).result, Result::Running);
}

TEST_F(DrawingModelTest, PortalGlyphDrawsItsPortalsDigitsAndWinsByABite) {
    Runner runner("PortalGlyph_1", dir, 1);
    auto model = MakeModel(runner.Probe(nullptr).gameType);
    ASSERT_NE(model, nullptr);
    const LevelInfo info = runner.Probe(model.get());
    ASSERT_TRUE(info.ok);
    // Each portal's digit, now or a little later.
    EXPECT_EQ(model->Choices().size(), 4u);
    const double start = FirstActionTime(info);
    // Nothing drawn: nobody bites.
    EXPECT_EQ(runner.RunLines(*model, {}, start + 8).result, Result::Running);
    // Both portals again and again: zombies out faster than the soldier shoots.
    std::vector<Action> busy;
    for (int i = 0; i < 8; ++i) busy.push_back({static_cast<float>(i % 2), 0});
    TryResult r = runner.Run(*model, busy, start);
    EXPECT_EQ(r.result, Result::Won);
    EXPECT_GE(r.progress, 2);
}

}  // namespace
