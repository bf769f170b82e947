#pragma once
// What every shipped level needs beyond its scene: checked over a source tree for each level of the shipped
// default configuration (assets/source/config.json, levelsData).
#include <string>
#include <vector>

namespace LevelCoverage {

struct Problem {
    std::string level;
    std::string
        missing;  // "scene", "winning script", "losing script", "difficulty entry", "EN opening line"...
};

// The levels of the shipped default configuration, in play order (empty, with `error` set, when it cannot be read).
std::vector<std::string> ShippedLevels(const std::string& root, std::string* error);
// Each level needs a scene in Scenes/build.json (or a row of the README's difficulty table naming it as the
// fallback), tests/levels/<LEVEL>.script and .lose.script, an entry in assets/Data/level_difficulty.json and its
// opening line <LEVEL> and end text END_<LEVEL> (upper case) in EN.txt and VI.txt.
std::vector<Problem> Check(const std::string& root, const std::vector<std::string>& levels);

}  // namespace LevelCoverage
