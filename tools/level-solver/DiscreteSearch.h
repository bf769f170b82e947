#pragma once
// The search over sequences of discrete actions (a model's Choices: which digit to draw, or a short wait): breadth-first over prefixes, dropping a prefix once the level is lost, keeping
// the most promising prefixes when there are too many, and exhausting short sequences for an exact share of
// winning orders. The search knows no game: a prefix is judged by an evaluator (the headless game, or a stand-in
// in tests).
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tools/level-solver/InputModel.h"

namespace LevelSolver {

struct Judged {
    Result result = Result::Running;  // Running: alive at the judging time
    float progress = 0;
    double simulated = 0;  // game seconds played for this judgement
};

// Judges many prefixes at once (in parallel, or in a stand-in).
using Evaluator = std::function<std::vector<Judged>(const std::vector<std::vector<Action>>& prefixes)>;

struct SearchSettings {
    int maxActions = 40;
    int beam = 12;                 // prefixes kept per depth once there are more
    int64_t exhaustBudget = 5000;  // at most this many judgements for the exact share
    int randomTries = 1000;
    uint64_t seed = 1;
    // A win is taken only when this holds for it (a check beyond the judge: other paces); unset takes any.
    std::function<bool(const std::vector<Action>&)> accept;
};

struct SearchResult {
    bool solved = false;
    std::vector<Action> best;  // the shortest win found (fewest actions, then most progress on the way)
    int fewest = 0;            // actions of `best` that count (strokes)
    int length = 0;            // all actions of `best`
    bool exhausted = false;    // every order of `length` actions was judged
    double orderShare = 0;     // of those, the share that wins (when exhausted)
    double randomShare = 0;    // share of random orders of `length` actions that win
    int64_t judgements = 0;
    double simulated = 0;
    int64_t rejected = 0;  // wins that `accept` turned down
};

// The shortest winning sequence by breadth-first search with a beam (the one of most progress that `accept`
// takes, when set; a depth whose wins it all turns down goes on deeper).
SearchResult FindShortest(const std::vector<Action>& choices, const Evaluator& judge,
                          const SearchSettings& s);
// Every order of `length` actions, pruned where a prefix has already lost or won; false when the tree does not
// fit the budget. `share` is the winning orders over all orders.
bool ExactShare(const std::vector<Action>& choices, int length, const Evaluator& judge, int64_t budget,
                double& share, int64_t& judgements, double& simulated);
// Random orders of `length` actions, each drawn by `pick` (a random plausible action).
using ActionPicker = std::function<Action(std::mt19937_64& rng)>;
double RandomShare(const ActionPicker& pick, int length, int tries, uint64_t seed, const Evaluator& judge,
                   int64_t& judgements, double& simulated);
// The full search: shortest win, then the exact share (when the model publishes one and it fits), then the
// random share.
SearchResult SearchDiscrete(const InputModel& model, const Evaluator& judge, const SearchSettings& s);

}  // namespace LevelSolver
