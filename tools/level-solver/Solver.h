#pragma once
// One try of a level: the headless game played through the real level flow (views, level progression, the
// game view beginning the level) with a plan of actions fed through the model, judged by the model from the
// game's report.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/level-solver/InputModel.h"

namespace LevelSolver {

struct TryResult {
    Result result = Result::Running;  // Running: undecided when the try stopped
    float progress = 0;               // the most the try reached
    double endTime = 0;               // game time when it stopped (decided, or settled undecided)
    double simulated = 0;             // game seconds stepped for it
    bool crashed = false;             // the try's process died: counted as lost
};

struct LevelInfo {
    std::string gameType;    // the game component's registered type
    double firstAction = 0;  // game time at which the player can act
    bool ok = false;
};

// The "begin" line of a written script (with its comment): the script then plays the same after the splash.
std::string BeginLines(double begunAt);
// When a script's "begin" finds the level begun in the game binary's offline run without the splash.
double BinaryBegunAt(const std::string& game, const std::string& level);
// The game time from which tries act: a little after the player first can.
double FirstActionTime(const LevelInfo& info);

class Runner {
public:
    Runner(std::string level, std::string dataDir, uint64_t seed);
    // A run without input: which game it is and when the player can first act; prepares the model (if any).
    LevelInfo Probe(InputModel* model, double maxSeconds = 12);
    // A fresh try of the plan, its first action from game time `start`; `script` receives the lines fed.
    TryResult Run(InputModel& model, const std::vector<Action>& plan, double start,
                  std::vector<std::string>* script = nullptr);
    // Plays script text as the game would (a losing input, a stored script) until decided or `maxSeconds`.
    TryResult RunLines(InputModel& model, const std::vector<std::string>& lines, double maxSeconds);

    // Plays the level without input up to just before game time `start` and stops there: tries then go on
    // from this state in forked copies of the process (the runs are deterministic, so a copy is the same as
    // a fresh run up to that point, without paying for it).
    bool Snapshot(InputModel& model, double start);
    // Goes on from the snapshot with the plan (meant for a forked child).
    TryResult ContinueWith(InputModel& model, const std::vector<Action>& plan, double start);

    uint64_t seed() const { return seed_; }

private:
    void Reset();
    std::string level_;
    std::string dataDir_;
    uint64_t seed_;
};

}  // namespace LevelSolver
