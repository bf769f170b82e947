#pragma once
// The drawing games' strokes: the hand-typed digits of tests/data/digits_drawn.txt, densified to one point per
// frame and placed in the lower half of the window, as the drawing games' script generators (games/*/levels/)
// draw them.
#include <string>
#include <utility>
#include <vector>

#include "tools/level-solver/InputModel.h"

namespace LevelSolver {

using Stroke = std::vector<std::pair<float, float>>;

// The typed strokes of each digit 0..9 (empty when the files cannot be read; the error is logged).
const std::vector<std::vector<Stroke>>& TypedDigits();
// `count` points evenly along the stroke's path.
Stroke Densified(const Stroke& points, int count = 42);
// Scaled into the drawing box, shifted a little per `variant` so no two strokes are the same.
Stroke Placed(const Stroke& points, int variant);

// Which digit to draw and when: each action is {digit, 0}, drawn as soon as the finger is free, or {digit, 1},
// drawn at the game's next moment worth waiting for (Later, from its report). The pace is a person's with a mouse
// or a finger: a look at the level before the first stroke, each digit drawn in 0.7 s (one point per frame,
// mid-frame) and 0.3 s between one stroke's lift and the next one's press.
class DrawingModel : public InputModel {
public:
    static constexpr double kFrame = 1.0 / 60.0;
    static constexpr double kFirstLook = 0.7;  // after the 0.3 s the solver already waits: a second to read
    static constexpr double kGap = 0.3;
    static constexpr int kPoints = 42;  // frames from the press to the lift: 0.7 s

    explicit DrawingModel(int digits) : digits_(digits) {}
    std::vector<Action> Choices() const override;
    double StartOf(const Action& action, int index, double free,
                   const BaseGame::PlayReport& report) const override;
    double Lines(const Action& action, int index, double at, std::vector<std::string>& out) const override;
    double Rest() const override { return kGap; }
    std::string Describe(const Action& action) const override;
    std::string WinningText(const std::string& level, int fewest, const std::string& plan) const override;
    int MaxActions() const override { return maxActions_; }

protected:
    // When a stroke that waits begins, the finger being free at `free` and the game reporting `report`.
    virtual double Later(double free, const BaseGame::PlayReport& report) const = 0;
    virtual const char* LaterText() const = 0;
    int digits_;
    int maxActions_ = 16;
};

}  // namespace LevelSolver
