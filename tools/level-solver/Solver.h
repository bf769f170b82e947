#pragma once
// One try of a level: the headless game played through the real level flow (views, level progression, the
// game view beginning the level) with a script of pointer events, judged by the game's input model.
#include <string>
#include <vector>

#include "tools/level-solver/InputModel.h"

namespace LevelSolver {

struct TryResult {
    Result result = Result::Running;
    float progress = 0;
    double endTime = 0;    // game time when judged (the win, or the loss)
    double simulated = 0;  // game seconds run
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

class Runner {
public:
    Runner(std::string level, std::string dataDir, uint64_t seed);
    // A run without input: which game it is and when the player can first act; prepares the model.
    LevelInfo Probe(InputModel* model, double maxSeconds = 12);
    TryResult Run(InputModel& model, const std::vector<Action>& actions, double start);
    // Plays script text as the game would (used to check the lose script).
    TryResult RunLines(InputModel& model, const std::vector<std::string>& lines, double lastActionStart,
                       double maxSeconds);

    // Plays the level without input up to just before game time `start` and stops there: tries then go on
    // from this state in forked copies of the process (the runs are deterministic, so a copy is the same as
    // a fresh run up to that point, without paying for it).
    bool Snapshot(InputModel& model, double start);
    // Goes on from the snapshot with these lines (meant for a forked child).
    TryResult ContinueWith(InputModel& model, const std::vector<std::string>& lines, double lastActionStart,
                           double maxSeconds);

private:
    void Reset();
    std::string level_;
    std::string dataDir_;
    uint64_t seed_;
};

}  // namespace LevelSolver
