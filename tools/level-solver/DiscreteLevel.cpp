/*
 * Solves a level by playing it: the level is probed for its game type, the matching input model
 * supplies the actions, and SearchDiscrete tries orders of them with GameJudge as its evaluator.
 * The judge spreads each batch over forked processes and collects the results through pipes. A win
 * found is written as a script, played once more by the game binary, and followed by a script that
 * should not win. One start time, worked out from the probe, serves the search, the judge and both
 * scripts, so actions are written with the timing they were tried with.
 */
#include "tools/level-solver/DiscreteLevel.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "tools/level-solver/Solver.h"

namespace LevelSolver {

namespace fs = std::filesystem;

namespace {

// One judged prefix, sent through a pipe as raw bytes. That works because both ends are the same
// program and the struct holds plain numbers; it is also far below PIPE_BUF, so a record is
// written whole. The index says which prefix it belongs to.
struct Packed {
    int32_t index;
    int32_t result;
    float progress;
    double endTime;
};

// Judges prefixes in worker processes: each plays the level idle up to the first action once, then forks a
// copy of itself per prefix from there (the runs are deterministic, so the copy is the same as a fresh run).
class GameJudge {
public:
    GameJudge(std::string level, const DiscreteRun& run, double start)
        : level_(std::move(level)), run_(run), start_(start) {}

    // Results are stored by index, so the answer lines up with prefixes whatever order the workers
    // finish in. There is at least one worker, and no more than there are prefixes unless the
    // batch is empty.
    std::vector<Judged> operator()(const std::vector<std::vector<Action>>& prefixes) {
        std::vector<Judged> out(prefixes.size());
        const int workers = std::max(1, std::min<int>(run_.workers, static_cast<int>(prefixes.size())));
        std::vector<int> fds;
        std::vector<pid_t> pids;
        for (int w = 0; w < workers; ++w) {
            int fd[2];
            if (pipe(fd) != 0) {
                std::perror("pipe");
                std::exit(1);
            }
            pid_t pid = fork();
            if (pid == 0) {
                close(fd[0]);
                Work(w, workers, prefixes, fd[1]);
                close(fd[1]);
                // _exit leaves without running destructors or flushing the stdio buffers copied
                // from the parent, whose pending output would otherwise be printed twice.
                _exit(0);
            }
            // The parent has to drop its own copy of the write end, or the read loop would never
            // see the end of the pipe. Doing it before the next fork also keeps later workers from
            // inheriting it.
            close(fd[1]);
            fds.push_back(fd[0]);
            pids.push_back(pid);
        }
        // The pipes are emptied before any worker is waited for: a worker blocked on a full pipe
        // could not exit, and waiting for it first would hang.
        for (int fd : fds) {
            Packed p;
            while (read(fd, &p, sizeof p) == sizeof p) {
                auto& j = out[static_cast<size_t>(p.index)];
                j.result = static_cast<Result>(p.result);
                j.progress = p.progress;
                j.simulated = p.endTime;
            }
            close(fd);
        }
        for (pid_t pid : pids) waitpid(pid, nullptr, 0);
        for (auto& j : out) simulated += j.simulated;
        return out;
    }

    // Game seconds summed over every batch this judge has been given.
    double simulated = 0;

private:
    void Work(int w, int workers, const std::vector<std::vector<Action>>& prefixes, int fd) {
        // The process id in the name gives each worker a data directory of its own, so games
        // running side by side do not share files.
        const std::string dir =
            (fs::temp_directory_path() / ("zp-solver-d-" + std::to_string(getpid()))).string();
        Runner runner(level_, dir, run_.search.seed);
        auto base = MakeModel(runner.Probe(nullptr).gameType);
        auto* model = dynamic_cast<DiscreteModel*>(base.get());
        // The steps run in order and stop at the first that fails. If one fails, each prefix of
        // this worker is reported as lost with no progress, so the parent still gets its records.
        const bool ready = model && runner.Probe(model).ok && runner.Snapshot(*model, start_);
        // Prefixes are dealt out in turn: with 7 prefixes and 3 workers, worker 0 takes 0, 3 and
        // 6, worker 1 takes 1 and 4, worker 2 takes 2 and 5.
        for (size_t i = static_cast<size_t>(w); i < prefixes.size(); i += static_cast<size_t>(workers)) {
            Packed p{static_cast<int32_t>(i), static_cast<int32_t>(Result::Lost), 0, 0};
            if (ready) {
                pid_t child = fork();
                if (child == 0) {
                    const double end = model->EndOf(prefixes[i], start_);
                    TryResult r = runner.ContinueWith(*model, model->ToScript(prefixes[i], start_), end,
                                                      end + model->JudgeDelay());
                    // Still undecided at the judging time is alive, not lost.
                    p = {static_cast<int32_t>(i), static_cast<int32_t>(model->seen), r.progress, r.endTime};
                    // The child must end here; going on would make it play the worker's remaining
                    // prefixes and remove the directory the worker still uses.
                    _exit(write(fd, &p, sizeof p) == sizeof p ? 0 : 3);
                }
                // The child has written the record itself, so the worker waits and moves on; it
                // plays one prefix at a time. When fork fails, control drops to the write below
                // and the prefix counts as lost.
                if (child > 0) {
                    waitpid(child, nullptr, 0);
                    continue;
                }
            }
            if (write(fd, &p, sizeof p) != sizeof p) _exit(3);
        }
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    std::string level_;
    const DiscreteRun& run_;
    double start_;
};

std::string ReadAll(FILE* f) {
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    return out;
}

// The ground truth: the game binary plays the script as CI does.
bool WinsInGame(const DiscreteRun& run, const std::string& level, const std::string& script) {
    const std::string dir =
        (fs::temp_directory_path() / ("zp-solver-dcheck-" + std::to_string(getpid()))).string();
    std::error_code ec;
    // Cleared first, so that progress saved by an earlier run under the same process id cannot
    // affect the result.
    fs::remove_all(dir, ec);
    // Wraps a value in single quotes for the shell; a quote inside closes the string, adds an
    // escaped quote and opens it again, so it's becomes 'it'\''s'.
    auto quote = [](const std::string& v) {
        std::string q = "'";
        for (char c : v) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return q + "'";
    };
    const std::string cmd = quote(run.game) + " --headless --data-dir " + quote(dir) + " --levels " +
                            quote(level + ",Level_After") + " --script " + quote(script) +
                            " --seconds 120 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return false;
    const std::string log = ReadAll(p);
    const int rc = pclose(p);
    fs::remove_all(dir, ec);
    // Both are required: a script that merely reaches its quit line can exit with 0 without having
    // won.
    return rc == 0 && log.find("completed_level_1 " + level) != std::string::npos;
}

// The temporary file lies beside the target, so the rename stays on one file system and replaces
// the old script in one step. The inner block closes the stream first, so the text is flushed
// before the rename.
void WriteAtomically(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    fs::path tmp = path;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary);
        out << text;
    }
    fs::rename(tmp, path);
}

// The losing script: the candidate the game loses soonest, or, when none loses (a level without a way to
// lose), no input at all, which idles and stays unwon.
void WriteLosingScript(const std::string& level, const DiscreteRun& run, const DiscreteModel& model,
                       GameJudge& judge, double start) {
    const auto candidates = model.LosingCandidates();
    // A model that offers no candidates gets no losing script at all, not even the idle one.
    if (candidates.empty()) return;
    const auto judged = judge(candidates);
    // Stays -1 when no candidate loses. The comparison is strict, so the first of equals is kept:
    // losses at 12, 9 and 9 seconds pick index 1.
    int pick = -1;
    for (size_t i = 0; i < judged.size(); ++i)
        if (judged[i].result == Result::Lost &&
            (pick < 0 || judged[i].simulated < judged[static_cast<size_t>(pick)].simulated))
            pick = static_cast<int>(i);
    std::string text;
    double quit = start + 20.0;
    if (pick >= 0) {
        const auto& lose = candidates[static_cast<size_t>(pick)];
        std::string steps;
        for (size_t i = 0; i < lose.size(); ++i) steps += (i ? ", " : "") + model.Describe(lose[i]);
        text = "# Loses " + level + ": " + model.LosingText() + ".\n# Input: " + steps + ".\n";
        text += "# Written by tools/level-solver; edit the level, not this file, and run the solver again.\n";
        text += BeginLines(BinaryBegunAt(run.game, level));
        for (auto& l : model.ToScript(lose, start)) text += l + "\n";
        quit = model.EndOf(lose, start) + 6.0;
    } else {
        text = "# Idles on " + level + " (nothing there can lose it): it stays unwon.\n";
        text += "# Written by tools/level-solver; edit the level, not this file, and run the solver again.\n";
        text += BeginLines(BinaryBegunAt(run.game, level));
    }
    char line[48];
    std::snprintf(line, sizeof line, "%.3f quit\n", quit);
    text += line;
    const fs::path script = fs::path(run.root) / "tests" / "levels" / (level + ".lose.script");
    WriteAtomically(script, text);
    if (run.verify) {
        const bool won = WinsInGame(run, level, script.string());
        std::printf("%s: game check: lose script %s\n", level.c_str(), won ? "WINS" : "stays unwon");
    }
}

}  // namespace

DiscreteReport SolveDiscreteLevel(const std::string& level, const DiscreteRun& run) {
    DiscreteReport rep;
    const auto wallStart = std::chrono::steady_clock::now();
    const std::string dir =
        (fs::temp_directory_path() / ("zp-solver-dmain-" + std::to_string(getpid()))).string();
    Runner runner(level, dir, run.search.seed);
    const LevelInfo type = runner.Probe(nullptr);
    auto base = MakeModel(type.gameType);
    auto* model = dynamic_cast<DiscreteModel*>(base.get());
    rep.gameType = type.gameType;
    // Null both when there is no model for the type and when the model is not a discrete one.
    if (!model) {
        std::fprintf(stderr, "%s: no discrete input model for '%s'\n", level.c_str(), type.gameType.c_str());
        return rep;
    }
    const LevelInfo info = runner.Probe(model);
    if (!info.ok) {
        std::fprintf(stderr, "%s: the player never gets to act\n", level.c_str());
        return rep;
    }
    // At least 0.3 s after the player can first act, rounded up to a tenth: 2.34 gives 2.64, then
    // 26.4 is raised to 27, so the start is 2.7.
    const double start = std::ceil((info.firstAction + 0.3) * 10) / 10;
    SearchSettings settings = run.search;
    settings.maxActions = std::min(settings.maxActions, model->MaxActions());
    GameJudge judge(level, run, start);
    // std::ref makes the search use this very judge; a copy would keep the sum of simulated
    // seconds to itself and the next line would read 0.
    rep.search = SearchDiscrete(*model, std::ref(judge), settings);
    rep.simulated = judge.simulated;
    rep.solved = rep.search.solved;
    for (size_t i = 0; i < rep.search.best.size(); ++i)
        rep.bestText += (i ? ", " : "") + model->Describe(rep.search.best[i]);
    if (!rep.solved) {
        std::fprintf(stderr, "%s: no win found within %d actions\n", level.c_str(), settings.maxActions);
    } else if (run.write) {
        const auto& best = rep.search.best;
        const double end = model->EndOf(best, start);
        std::string text = "# Wins " + level + " with " + std::to_string(rep.search.fewest) + " " +
                           model->ActionsWord() + ": " + rep.bestText + ".\n";
        text += "# Written by tools/level-solver; edit the level, not this file, and run the solver again.\n";
        text += BeginLines(BinaryBegunAt(run.game, level));
        for (auto& l : model->ToScript(best, start)) text += l + "\n";
        // The level is judged won at the bite or the last hit; the game declares it after the death or the
        // victory pose that follows, a few seconds later.
        char quit[48];
        std::snprintf(quit, sizeof quit, "%.3f quit\n", end + model->JudgeDelay() + 8.0);
        text += quit;
        const fs::path script = fs::path(run.root) / "tests" / "levels" / (level + ".script");
        WriteAtomically(script, text);
        if (run.verify) {
            const bool ok = WinsInGame(run, level, script.string());
            std::printf("%s: game check: win script %s\n", level.c_str(), ok ? "wins" : "FAILS");
            // The game's verdict outranks the search: the level is reported unsolved, although the
            // script stays on disk.
            if (!ok) rep.solved = false;
        }
        WriteLosingScript(level, run, *model, judge, start);
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    rep.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    return rep;
}

}  // namespace LevelSolver
