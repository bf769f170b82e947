#pragma once
// A hand that is never frame-exact: a script whose every change of input (a burst of down/move/up lines a few
// hundredths apart) lands up to two frames of 1/60 s early or late. The pattern is fixed by its number, so a
// plan the solver took at one pattern plays the same in CI (games' pace tests move lines by the same rule).
#include <string>
#include <vector>

namespace LevelSolver {

// Frames (-2..2) the k-th burst of a script moves by under `pattern`.
int JitterFrames(int burst, int pattern);
// The script lines with each burst moved; other lines as they were.
std::vector<std::string> Jittered(const std::vector<std::string>& lines, int pattern);

}  // namespace LevelSolver
