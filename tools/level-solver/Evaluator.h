#pragma once
// Judges many tries of one level at once: worker processes each play the level idle up to the first action
// once, then fork a copy of themselves per try from there (the runs are deterministic, so the copy is the same
// as a fresh run). A try whose process dies counts as lost and is reported; a worker that cannot set the level
// up (no model for the game it found, no snapshot) makes the whole batch fail: its tries were never played.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/level-solver/Solver.h"

namespace LevelSolver {

// Thrown when a batch's tries were not played: a worker could not set the level up, or every worker died.
class WorkersFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ForkEvaluator {
public:
    ForkEvaluator(std::string level, uint64_t seed, int workers, double start);
    // One result per plan, in order. Throws WorkersFailed when the tries could not be played.
    std::vector<TryResult> operator()(const std::vector<std::vector<Action>>& plans);

    // When set, the game the main run found: a worker whose level turns out another game fails the batch.
    std::string gameType;

    int64_t tries = 0;
    int64_t crashed = 0;
    double represented = 0;  // game seconds the tries stand for, each from the start of the level
    double stepped = 0;      // game seconds actually stepped (from the snapshot)

private:
    void Work(int worker, int workers, const std::vector<std::vector<Action>>& plans, int fd) const;
    std::string level_;
    uint64_t seed_;
    int workers_;
    double start_;
};

}  // namespace LevelSolver
