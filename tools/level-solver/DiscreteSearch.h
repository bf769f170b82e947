#pragma once
// Input models whose actions are picked from a small set (which digit to draw, or a short wait), and the
// search over their sequences: breadth-first over prefixes, dropping a prefix once the level is lost, keeping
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

class DiscreteModel : public InputModel {
public:
    // The actions a player can pick from at each step.
    virtual std::vector<Action> Choices() const = 0;
    // Game time at which the input of the last action has ended, when the first starts at `start`.
    virtual double EndOf(const std::vector<Action>& actions, double start) const = 0;
    // How long after the end of a prefix's input the level is judged: long enough to see what the last
    // action did (a weapon land, a zombie arrive).
    virtual double JudgeDelay() const = 0;
    // Actions that count as the player's moves for "fewest actions" (a stroke, not a wait).
    virtual bool Counts(const Action& action) const = 0;
    virtual std::string Describe(const Action& action) const = 0;
    // Inputs one of which should lose the level (a model that names none leaves the losing script alone),
    // and what the losing one does, in words.
    virtual std::vector<std::vector<Action>> LosingCandidates() const { return {}; }
    virtual std::string LosingText() const { return "loses"; }
    // One random plausible input of about `length` actions, as by a player who does not look; by default a
    // uniform pick at every step.
    virtual std::vector<Action> RandomInput(const std::vector<Action>& choices, int length,
                                            std::mt19937_64& rng) const;
    // What the counted actions are called in a written script's first line.
    virtual std::string ActionsWord() const { return "strokes"; }
    // What the level was judged to be at the last frame Observe saw: Running when neither won nor lost yet.
    Result seen = Result::Running;

    // The classic model's figures, from the choice set.
    std::vector<ParamRange> ActionParams() const override { return {}; }
    double ActionSpacing() const override { return 0.5; }
};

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
};

// The shortest winning sequence by breadth-first search with a beam.
SearchResult FindShortest(const std::vector<Action>& choices, const Evaluator& judge,
                          const SearchSettings& s);
// Every order of `length` actions, pruned where a prefix has already lost or won; false when the tree does not
// fit the budget. `share` is the winning orders over all orders.
bool ExactShare(const std::vector<Action>& choices, int length, const Evaluator& judge, int64_t budget,
                double& share, int64_t& judgements, double& simulated);
// Random orders of `length` actions, uniform over the choices at each step.
double RandomShare(const std::vector<Action>& choices, int length, int tries, uint64_t seed,
                   const Evaluator& judge, int64_t& judgements, double& simulated,
                   const DiscreteModel* model = nullptr);
// The full search: shortest win, then the exact share (or none), then the random share.
SearchResult SearchDiscrete(const DiscreteModel& model, const Evaluator& judge, const SearchSettings& s);

}  // namespace LevelSolver
