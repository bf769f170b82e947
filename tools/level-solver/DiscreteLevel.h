#pragma once
// A level of a game with a discrete input model, solved on the headless game: the shortest winning order of
// actions, the exact share of winning orders where the level is small enough, the share of random orders that
// win, and the winning script (checked with the game binary).
#include <cstdint>
#include <string>
#include <vector>

#include "tools/level-solver/DiscreteSearch.h"

namespace LevelSolver {

struct DiscreteRun {
    std::string game;  // the game binary that checks the written script
    std::string root;  // the source tree
    int workers = 3;
    bool write = true;
    bool verify = true;
    SearchSettings search;
};

struct DiscreteReport {
    bool solved = false;
    std::string gameType;
    SearchResult search;
    std::string bestText;  // "draw 1, wait 1.0 s, draw 3"
    double simulated = 0;  // game seconds, each try counted from the start of the level
    double wallSeconds = 0;
};

DiscreteReport SolveDiscreteLevel(const std::string& level, const DiscreteRun& run);

}  // namespace LevelSolver
