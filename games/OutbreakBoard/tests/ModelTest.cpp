// The solver's joystick input: how a plan of directions becomes a finger's presses, glides and lifts.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/level-solver/InputModel.h"

namespace {

using LevelSolver::Action;

struct Line {
    double at;
    std::string what;
    float x, y;
};

std::vector<Line> Parse(const std::vector<std::string>& text) {
    std::vector<Line> out;
    for (const std::string& t : text) {
        Line l;
        char what[16];
        if (std::sscanf(t.c_str(), "%lf %15s %f %f", &l.at, what, &l.x, &l.y) == 4) {
            l.what = what;
            out.push_back(l);
        }
    }
    return out;
}

TEST(OutbreakBoardModel, APlanPressesOnceGlidesOnTurnsHoldsStillAndLiftsForAStop) {
    auto model = LevelSolver::MakeModel("OutbreakBoardGame.Game");
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->Choices().size(), 9u);  // eight directions and a stop
    // up, up (held), right, stop, left
    const std::vector<Action> plan = {{0}, {0}, {2}, {8}, {6}};
    std::vector<std::string> text;
    double at = 2.0;
    for (size_t i = 0; i < plan.size(); ++i) {
        const double end = model->Lines(plan[i], static_cast<int>(i), at, text);
        EXPECT_NEAR(end - at, 0.25, 1e-9) << "every action lasts a quarter of a second";
        at = end + model->Rest();
    }
    const auto lines = Parse(text);
    ASSERT_EQ(lines.size(), 1u + 3 + 3 + 1 + 1 + 3);
    const Line& press = lines[0];
    EXPECT_EQ(press.what, "down");
    EXPECT_DOUBLE_EQ(press.at, 2.0);
    // Up the screen: the window's y falls; the x stays.
    const Line& up = lines[3];
    EXPECT_EQ(up.what, "move");
    EXPECT_FLOAT_EQ(up.x, press.x);
    EXPECT_LT(up.y, press.y - 50);
    // The held second "up" adds nothing; "right" glides from the top of the circle to its right side.
    const Line& right = lines[6];
    EXPECT_NEAR(lines[4].at, 2.52, 1e-9);
    EXPECT_GT(right.x, press.x + 50);
    EXPECT_FLOAT_EQ(right.y, press.y);
    EXPECT_EQ(lines[7].what, "up");  // the stop lifts where the finger is
    EXPECT_FLOAT_EQ(lines[7].x, right.x);
    EXPECT_EQ(lines[8].what, "down");  // and the next direction presses again on the press point
    EXPECT_FLOAT_EQ(lines[8].x, press.x);
    EXPECT_LT(lines[11].x, press.x - 50);
    for (size_t i = 1; i < lines.size(); ++i) EXPECT_GE(lines[i].at, lines[i - 1].at) << i;
}

TEST(OutbreakBoardModel, AShotAfterThePlanIsNotALossOfThePlan) {
    auto model = LevelSolver::MakeModel("OutbreakBoardGame.Game");
    ASSERT_NE(model, nullptr);
    BaseGame::PlayReport lost;
    lost.decided = true;
    EXPECT_EQ(model->Judge(lost, -0.5).result, LevelSolver::Result::Lost);
    EXPECT_EQ(model->Judge(lost, 2.0).result, LevelSolver::Result::Running);
    BaseGame::PlayReport won = lost;
    won.won = true;
    EXPECT_EQ(model->Judge(won, 2.0).result, LevelSolver::Result::Won);
}

}  // namespace
