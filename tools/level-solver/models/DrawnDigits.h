#pragma once
// The drawing games' strokes: the hand-typed digits of tests/data/digits_drawn.txt, densified to one point per
// frame and placed in the lower half of the window, as the level generators in tools/gestures draw them.
#include <string>
#include <utility>
#include <vector>

#include "tools/level-solver/DiscreteSearch.h"

namespace LevelSolver {

using Stroke = std::vector<std::pair<float, float>>;

// The typed strokes of each digit 0..9 (empty when the files cannot be read; the error is logged).
const std::vector<std::vector<Stroke>>& TypedDigits();
// `count` points evenly along the stroke's path.
Stroke Densified(const Stroke& points, int count = 22);
// Scaled into the drawing box, shifted a little per `variant` so no two strokes are the same.
Stroke Placed(const Stroke& points, int variant);

// Which digit to draw and when: each action is {digit, 0}, drawn as soon as the finger is free, or {digit, 1},
// drawn at the game's next moment worth waiting for (Later). The pace is a person's with a mouse or a finger:
// a look at the level before the first stroke, each digit drawn in 0.7 s (one point per frame, mid-frame) and
// 0.3 s between one stroke's end and the next one's start.
class DrawingModel : public DiscreteModel {
public:
    static constexpr double kFrame = 1.0 / 60.0;
    static constexpr double kFirstLook = 0.7;  // after the 0.3 s the solver already waits: a second to read
    static constexpr double kGap = 0.3;
    static constexpr int kPoints = 42;  // frames from the press to the lift: 0.7 s

    explicit DrawingModel(int digits) : digits_(digits) {}
    std::vector<Action> Choices() const override;
    std::vector<std::string> ToScript(const std::vector<Action>& actions, double start) const override;
    double EndOf(const std::vector<Action>& actions, double start) const override;
    bool Counts(const Action&) const override { return true; }
    std::string Describe(const Action& action) const override;
    int MaxActions() const override { return maxActions_; }
    double SettleTime() const override { return JudgeDelay(); }

protected:
    // When a stroke that waits begins, the finger being free at `now`.
    virtual double Later(double now) const = 0;
    virtual const char* LaterText() const = 0;
    int digits_;
    int maxActions_ = 16;

private:
    double Walk(const std::vector<Action>& actions, double start, std::vector<std::string>* lines) const;
};

}  // namespace LevelSolver
