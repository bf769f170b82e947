#pragma once
// BulletDodge's input model for the level solver: the drag offset over time. Every STEP seconds the player moves
// the zombie sideways by one of a few offsets (stay, one unit or two either way); the finger goes down at the
// first step and stays down, so a dodge path is one long drag at a person's pace (at most two units of the
// zombie's sideways range per half second, a few hundred pixels a second). The winning script is the path the
// search finds; the losing one stands still.
#include <string>
#include <vector>

#include "tools/level-solver/InputModel.h"

namespace LevelSolver {

class BulletDodgeModel final : public InputModel {
public:
    static constexpr double STEP = 0.5;
    // Script lines per step: the finger moves a little every frame (mid-frame), as a hand does.
    static constexpr int MOVES_PER_STEP = 30;
    static constexpr float OFFSETS[] = {0.0f, 1.0f, -1.0f, 2.0f, -2.0f};

    std::vector<Action> Choices() const override;
    int MaxActions() const override { return 40; }
    // A plan is fed in order from its first action: the model follows where its finger (and the zombie) is.
    double Lines(const Action& action, int index, double at, std::vector<std::string>& out) const override;
    double Rest() const override { return 0; }
    // A moment standing still after the last step: a shot about to land counts, one fired later does not.
    double SettleTime() const override { return 0.35; }
    void Prepare(const BaseGame::BaseGame& game) override;

    std::string WinningText(const std::string& level, int fewest, const std::string& plan) const override;
    std::string LosingText(const std::string& level) const override;
    std::string Describe(const Action& action) const override;
    bool Counts(const Action& action) const override { return action[0] != 0.0f; }
    // Paths are far too many to try every one.
    ShareKind Share() const override { return ShareKind::None; }

    // The zombie's sideways place after a step of `offset` from `x` (kept inside the lane).
    float Next(float x, float offset) const;
    // The window pixel x of the finger for a sideways place of the zombie.
    float FingerX(float zombieX) const { return centreX_ + zombieX * pixelsPerZombieUnit_; }

private:
    float centreX_ = 270;
    float fingerY_ = 900;
    float pixelsPerZombieUnit_ = 70;
    float lane_ = 3;
    mutable float x_ = 0;  // the zombie's place after the actions fed so far
};

}  // namespace LevelSolver
