/*
 * Splits a batch of plans over forked workers and gathers their results through pipes. Each worker
 * sets the level up for itself and, when it can take a snapshot, forks again for each plan so that
 * a crash costs one try only. Results travel as fixed-size records carrying the plan's index, so
 * they may arrive in any order. The parent reads each pipe to its end, then reaps the workers, and
 * only then decides whether the batch failed or which tries count as lost.
 */
#include "tools/level-solver/Evaluator.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "tools/level-solver/TempFolder.h"

namespace LevelSolver {

namespace {

// Sent as raw bytes, which works because both ends are forks of one process and share its layout.
// Keep it free of pointers and strings, which would mean nothing to the reader.
struct Packed {
    int32_t index = 0;
    int32_t result = 0;
    int32_t crashed = 0;
    float progress = 0;
    double endTime = 0;
    double simulated = 0;
    int32_t unplayed = 0;  // the worker could not set the level up: the try was never played
};

// A short write counts as a failure, since the reader accepts whole records only.
bool WriteAll(int fd, const Packed& p) {
    return write(fd, &p, sizeof p) == static_cast<ssize_t>(sizeof p);
}

// Plays one try in a forked child of the snapshot; a child that dies or says nothing is a crash.
Packed TryInChild(Runner& runner, InputModel& model, const std::vector<Action>& plan, double start,
                  int index) {
    Packed p;
    // Filled in as a crash beforehand, so every early return below reports one.
    p.index = index;
    p.result = static_cast<int32_t>(Result::Lost);
    p.crashed = 1;
    int fd[2];
    if (pipe(fd) != 0) return p;
    const pid_t child = fork();
    if (child == 0) {
        close(fd[0]);
        const TryResult r = runner.ContinueWith(model, plan, start);
        Packed out{index, static_cast<int32_t>(r.result), 0, r.progress, r.endTime, r.simulated, 0};
        // _exit skips the destructors and exit handlers inherited from the worker, which still
        // uses those objects.
        _exit(WriteAll(fd[1], out) ? 0 : 3);
    }
    // With the worker's own write end closed, a child that dies silently gives end of file instead
    // of a read that never returns.
    close(fd[1]);
    if (child < 0) {
        close(fd[0]);
        return p;
    }
    int status = 0;
    // Waiting before reading cannot block the child, because one record fits in the pipe's buffer.
    waitpid(child, &status, 0);
    Packed got;
    const bool readOk = read(fd[0], &got, sizeof got) == static_cast<ssize_t>(sizeof got);
    close(fd[0]);
    // Both a whole record and a clean exit are needed; a child that answers and then dies is still
    // a crash.
    if (readOk && WIFEXITED(status) && WEXITSTATUS(status) == 0) return got;
    std::fprintf(stderr, "try %d crashed (%s %d); counted as lost\n", index,
                 WIFSIGNALED(status) ? "signal" : "exit",
                 WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status));
    return p;
}

}  // namespace

ForkEvaluator::ForkEvaluator(std::string level, uint64_t seed, int workers, double start)
    : level_(std::move(level)), seed_(seed), workers_(std::max(1, workers)), start_(start) {}

// Worker w plays plans w, w + workers and so on: of 8 plans and 3 workers, worker 1 takes 1, 4 and
// 7. Problems in the setup leave the model null, which marks each of its plans as unplayed.
void ForkEvaluator::Work(int worker, int workers, const std::vector<std::vector<Action>>& plans,
                         int fd) const {
    // A folder of this worker's own: its tries' saved progress must not meet another run's.
    std::unique_ptr<TempFolder> folder;
    try {
        folder = std::make_unique<TempFolder>("worker");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: worker %d: %s\n", level_.c_str(), worker, e.what());
    }
    std::unique_ptr<Runner> runner;
    std::unique_ptr<InputModel> model;
    if (folder) {
        runner = std::make_unique<Runner>(level_, folder->path(), seed_);
        // The first probe runs without a model, because the game type it finds decides which model
        // to make.
        const std::string found = runner->Probe(nullptr).gameType;
        if (!gameType.empty() && found != gameType)
            std::fprintf(stderr, "%s: worker %d: the level began as '%s', not '%s'\n", level_.c_str(), worker,
                         found.c_str(), gameType.c_str());
        else if (!(model = MakeModel(found)))
            std::fprintf(stderr, "%s: worker %d: no input model for game type '%s'\n", level_.c_str(), worker,
                         found.c_str());
    }
    // The order matters: the snapshot is taken only after a probe with the model has succeeded.
    const bool ready = model && runner->Probe(model.get()).ok && runner->Snapshot(*model, start_);
    for (size_t i = static_cast<size_t>(worker); i < plans.size(); i += static_cast<size_t>(workers)) {
        Packed p;
        p.index = static_cast<int32_t>(i);
        p.result = static_cast<int32_t>(Result::Lost);
        p.unplayed = model ? 0 : 1;
        if (ready) {
            p = TryInChild(*runner, *model, plans[i], start_, static_cast<int>(i));
        } else if (model) {
            // No snapshot (the level never lets the player act by then): a fresh try in this process.
            const TryResult r = runner->Run(*model, plans[i], start_);
            // Nothing shields the worker here: a crash in this try also leaves its remaining plans
            // unanswered.
            p = {p.index, static_cast<int32_t>(r.result), 0, r.progress, r.endTime, r.simulated, 0};
        }
        if (!WriteAll(fd, p)) _exit(3);
    }
}

std::vector<TryResult> ForkEvaluator::operator()(const std::vector<std::vector<Action>>& plans) {
    // Until a worker answers for it, a try is lost and crashed (its worker died).
    std::vector<TryResult> out(plans.size(), TryResult{Result::Lost, 0, 0, 0, true});
    std::vector<bool> answered(plans.size(), false);
    size_t unplayed = 0;
    // No more workers than plans, so each one started has something to play.
    const int workers = std::max(1, std::min<int>(workers_, static_cast<int>(plans.size())));
    std::vector<int> fds;
    std::vector<pid_t> pids;
    for (int w = 0; w < workers && !plans.empty(); ++w) {
        int fd[2];
        if (pipe(fd) != 0) {
            std::perror("pipe");
            break;
        }
        const pid_t pid = fork();
        if (pid == 0) {
            close(fd[0]);
            // Drops the read ends inherited from earlier workers, which belong to the parent
            // alone.
            for (int other : fds) close(other);
            Work(w, workers, plans, fd[1]);
            close(fd[1]);
            _exit(0);
        }
        // Must close before the reading loop, which ends only when no process holds the write end.
        close(fd[1]);
        if (pid < 0) {
            close(fd[0]);
            continue;
        }
        fds.push_back(fd[0]);
        pids.push_back(pid);
    }
    // Reading one pipe after another is enough: a later worker whose pipe is full simply waits its
    // turn.
    for (int fd : fds) {
        Packed p;
        while (read(fd, &p, sizeof p) == static_cast<ssize_t>(sizeof p)) {
            if (p.index < 0 || static_cast<size_t>(p.index) >= out.size()) continue;
            const auto i = static_cast<size_t>(p.index);
            out[i] = {static_cast<Result>(p.result), p.progress, p.endTime, p.simulated, p.crashed != 0};
            answered[i] = true;
            unplayed += p.unplayed != 0;
        }
        close(fd);
    }
    // Reaped after the pipes are drained, since a worker blocked on a full pipe would never exit.
    for (pid_t pid : pids) waitpid(pid, nullptr, 0);
    const size_t heard = static_cast<size_t>(std::count(answered.begin(), answered.end(), true));
    // One unplayed try fails the batch, while unanswered ones are tolerated as long as some worker
    // answered.
    if (unplayed > 0)
        throw WorkersFailed(level_ + ": " + std::to_string(unplayed) + " of " + std::to_string(plans.size()) +
                            " tries were never played (a worker could not set the level up)");
    if (!plans.empty() && heard == 0)
        throw WorkersFailed(level_ + ": no worker answered for any of " + std::to_string(plans.size()) +
                            " tries (no worker started, or every worker died)");
    for (size_t i = 0; i < out.size(); ++i) {
        if (!answered[i])
            std::fprintf(stderr, "%s: try %zu got no answer (its worker died); counted as lost\n",
                         level_.c_str(), i);
        // The totals add up over calls, and a batch that throws adds nothing.
        tries += 1;
        crashed += out[i].crashed;
        represented += out[i].endTime;
        stepped += out[i].simulated;
    }
    return out;
}

}  // namespace LevelSolver
