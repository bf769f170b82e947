/*
 * Moves pointer lines in time burst by burst, holding one offset from JitterFrames until the next
 * long gap, so spacing inside a gesture survives.
 */
#include "tools/level-solver/Jitter.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <regex>

namespace LevelSolver {

int JitterFrames(int burst, int pattern) {
    // Neighbouring bursts differ, as 7 steps the remainder by 2: pattern 1 gives -2, 0, 2, -1, 1,
    // then repeats. Negative arguments would break the range.
    return (burst * 7 + pattern * 3) % 5 - 2;
}

std::vector<std::string> Jittered(const std::vector<std::string>& lines, int pattern) {
    static const std::regex pointer(R"(^(\d+\.\d+) ((down|move|up).*)$)");
    std::vector<std::string> out;
    long long last = -1, shift = 0;
    int burst = 0;
    for (const std::string& line : lines) {
        std::smatch m;
        if (!std::regex_match(line, m, pointer)) {
            out.push_back(line);
            continue;
        }
        // Whole thousandths, as the scripts write them, so every tool moving lines lands on the same ones.
        const long long ms = std::llround(std::strtod(m[1].str().c_str(), nullptr) * 1000);
        // The gap is taken between unshifted times, line to line, so a long drag stays one burst.
        // Multiplying before dividing keeps milliseconds: 2 frames give 33, not 32.
        if (last < 0 || ms - last > 100) shift = JitterFrames(++burst, pattern) * 50 / 3;
        last = ms;
        // An early shift near zero stops at 0.000.
        const long long moved = std::max(0LL, ms + shift);
        char buf[32];
        std::snprintf(buf, sizeof buf, "%lld.%03lld ", moved / 1000, moved % 1000);
        out.push_back(buf + m[2].str());
    }
    return out;
}

}  // namespace LevelSolver
