#pragma once
// BulletDodge's input model for the level solver: the drag offset over time. Every STEP seconds the player moves
// the zombie sideways by one of a few offsets (stay, one unit or two either way); the finger stays down from the
// first step to the last, so a dodge path is one long drag at a person's pace (at most two units of the
// zombie's sideways range per half second, a few hundred pixels a second). The winning script is the path the search finds; the
// losing one stands still.
#include <string>
#include <vector>

#include "tools/level-solver/DiscreteSearch.h"

namespace BulletDodgeGame {
class Game;
}

namespace LevelSolver {

class BulletDodgeModel final : public DiscreteModel {
public:
    static constexpr double STEP = 0.5;
    // Script lines per step: the finger's move is spread over the step.
    static constexpr int MOVES_PER_STEP = 5;
    static constexpr float OFFSETS[] = {0.0f, 1.0f, -1.0f, 2.0f, -2.0f};

    std::vector<Action> Choices() const override;
    double EndOf(const std::vector<Action>& actions, double start) const override;
    // A moment standing still after the last step: a shot about to land counts, one fired later does not.
    double JudgeDelay() const override { return 0.35; }
    bool Counts(const Action& action) const override { return action[0] != 0.0f; }
    std::string Describe(const Action& action) const override;
    int MaxActions() const override { return 160; }
    double ActionSpacing() const override { return STEP; }
    double SettleTime() const override { return JudgeDelay(); }

    bool CanAct(BaseGame::BaseGame& game) const override;
    void Prepare(BaseGame::BaseGame& game) override;
    void Restart() override { seen = Result::Running; }
    Outcome Observe(BaseGame::BaseGame& game, double afterLast) override;
    std::vector<std::string> ToScript(const std::vector<Action>& actions, double start) const override;

    // The zombie's sideways place after each action (offsets clamped inside the lane).
    std::vector<float> Targets(const std::vector<Action>& actions) const;
    // The window pixel x of the finger for a sideways place of the zombie.
    float FingerX(float zombieX) const { return centreX_ + zombieX * pixelsPerZombieUnit_; }

private:
    float centreX_ = 270;
    float fingerY_ = 900;
    float pixelsPerZombieUnit_ = 80;
    float lane_ = 3;
};

}  // namespace LevelSolver
