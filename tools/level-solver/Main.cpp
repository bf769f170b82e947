// level-solver: searches a level's player inputs on the headless game, writes the winning script that CI
// replays, and measures how hard the level is. See the README's "Level solver" section.
#include <sys/wait.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

#include "engine/core/Application.h"
#include "engine/core/Backends.h"
#include "engine/core/FileSystem.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "tools/level-solver/DiscreteLevel.h"
#include "tools/level-solver/Solver.h"

namespace fs = std::filesystem;
using namespace LevelSolver;

namespace {

struct Settings {
    std::string game;  // the game binary, for the final check
    std::string root;  // the source tree (scripts and data file are written there)
    int workers = 3;
    int randomTries = 1000;
    uint64_t seed = 1;
    bool write = true;
    bool verify = true;
    int gridAngle = 22;
    int gridPull = 14;
    int beam = 3;
};

struct Candidate {
    std::vector<Action> actions;
};

struct Packed {
    int index;
    int result;
    float progress;
    double endTime;
    double simulated;
};

// Tries are independent: each worker process plays every n-th one and pipes its results back.
std::vector<TryResult> EvaluateAll(const std::string& level, const std::vector<Candidate>& tries,
                                   double start, const Settings& s, double& simulated) {
    std::vector<TryResult> results(tries.size());
    const int workers = std::max(1, std::min<int>(s.workers, static_cast<int>(tries.size())));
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
            std::string dir =
                (fs::temp_directory_path() / ("zp-solver-" + std::to_string(getpid()))).string();
            Runner runner(level, dir, s.seed);
            auto model = MakeModel(runner.Probe(nullptr).gameType);
            if (model) runner.Probe(model.get());
            const bool snapshot = model && runner.Snapshot(*model, start);
            for (size_t i = static_cast<size_t>(w); i < tries.size(); i += static_cast<size_t>(workers)) {
                const auto& actions = tries[i].actions;
                const double last =
                    start + model->ActionSpacing() * (static_cast<double>(actions.size()) - 1);
                pid_t child = snapshot ? fork() : -1;
                if (child == 0) {
                    TryResult r = runner.ContinueWith(*model, model->ToScript(actions, start), last,
                                                      last + model->SettleTime() + 0.5);
                    Packed p{static_cast<int>(i), static_cast<int>(r.result), r.progress, r.endTime,
                             r.simulated};
                    _exit(write(fd[1], &p, sizeof p) == sizeof p ? 0 : 3);
                }
                if (child > 0) {
                    waitpid(child, nullptr, 0);
                    continue;
                }
                TryResult r = model ? runner.Run(*model, actions, start) : TryResult{Result::Lost};
                Packed p{static_cast<int>(i), static_cast<int>(r.result), r.progress, r.endTime, r.simulated};
                if (write(fd[1], &p, sizeof p) != sizeof p) _exit(3);
            }
            std::error_code ec;
            fs::remove_all(dir, ec);
            close(fd[1]);
            _exit(0);
        }
        close(fd[1]);
        fds.push_back(fd[0]);
        pids.push_back(pid);
    }
    for (int fd : fds) {
        Packed p;
        while (read(fd, &p, sizeof p) == sizeof p) {
            results[static_cast<size_t>(p.index)] = {static_cast<Result>(p.result), p.progress, p.endTime,
                                                     p.simulated};
            // Game time each try stands for, from the start of the level (a snapshot saves the prefix).
            simulated += p.endTime;
        }
        close(fd);
    }
    for (pid_t pid : pids) waitpid(pid, nullptr, 0);
    return results;
}

std::string ReadAll(FILE* f) {
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    return out;
}

// The ground truth: the game binary plays the script as CI does.
bool VerifyWithGame(const Settings& s, const std::string& level, const std::string& script, bool expectWin) {
    std::string dir = (fs::temp_directory_path() / ("zp-solver-check-" + std::to_string(getpid()))).string();
    std::error_code ec;
    fs::remove_all(dir, ec);
    // Arguments are our own paths and level names checked against the scene list, never shell text from
    // outside; they are quoted all the same.
    auto quote = [](const std::string& v) {
        std::string q = "'";
        for (char c : v) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return q + "'";
    };
    std::string cmd = quote(s.game) + " --headless --data-dir " + quote(dir) + " --levels " +
                      quote(level + ",Level_After") + " --script " + quote(script) + " --seconds 90 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return false;
    std::string log = ReadAll(p);
    int rc = pclose(p);
    fs::remove_all(dir, ec);
    const bool won = log.find("completed_level_1 " + level) != std::string::npos;
    return rc == 0 && won == expectWin;
}

void WriteFileAtomically(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    fs::path tmp = path;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary);
        out << text;
    }
    fs::rename(tmp, path);
}

struct LevelReport {
    std::string level;
    std::string game;
    double begunAt = 0;
    bool solved = false;
    int fewest = 0;
    double randomShare = 0;
    double gridShare = 0;
    int tries = 0;
    double wallSeconds = 0;
    double simulatedSeconds = 0;
    std::vector<Action> best;
    double orderShare = -1;  // discrete models: the exact share of winning orders, when every one was tried
    std::string bestText;    // discrete models: the winning order, in words
};

// Games whose input is a short sequence of choices (which digit, which pin, and when).
LevelReport SolveDiscrete(const std::string& level, const Settings& s) {
    DiscreteRun run;
    run.game = s.game;
    run.root = s.root;
    run.workers = s.workers;
    run.write = s.write;
    run.verify = s.verify;
    run.search.randomTries = s.randomTries;
    run.search.seed = s.seed;
    DiscreteReport d = SolveDiscreteLevel(level, run);
    LevelReport r;
    r.level = level;
    r.game = d.gameType;
    r.solved = d.solved;
    r.fewest = d.search.fewest;
    r.randomShare = d.search.randomShare;
    r.gridShare = -1;
    r.orderShare = d.search.exhausted ? d.search.orderShare : -1;
    r.tries = static_cast<int>(d.search.judgements);
    r.wallSeconds = d.wallSeconds;
    r.simulatedSeconds = d.simulated;
    r.bestText = d.bestText.empty() ? "-" : d.bestText;
    return r;
}

std::string FormatScript(const LevelReport& r, const std::vector<std::string>& lines, double quitAt,
                         const std::string& what) {
    std::ostringstream out;
    out << "# " << what << "\n";
    out << "# Written by tools/level-solver; edit the level, not this file, and run the solver again.\n";
    out << BeginLines(r.begunAt);
    for (auto& l : lines) out << l << "\n";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f quit", quitAt);
    out << buf << "\n";
    return out.str();
}

// The cells of a grid that win, and of those the one with the most winning neighbours (the safest aim).
int Safest(const std::vector<TryResult>& grid, int na, int np) {
    int best = -1, bestScore = -1;
    for (int a = 0; a < na; ++a)
        for (int p = 0; p < np; ++p) {
            if (grid[static_cast<size_t>(a * np + p)].result != Result::Won) continue;
            int score = 0;
            for (int da = -2; da <= 2; ++da)
                for (int dp = -2; dp <= 2; ++dp) {
                    int x = a + da, y = p + dp;
                    if (x < 0 || y < 0 || x >= na || y >= np) continue;
                    if (grid[static_cast<size_t>(x * np + y)].result == Result::Won) ++score;
                }
            if (score > bestScore) bestScore = score, best = a * np + p;
        }
    return best;
}

LevelReport SolveLevel(const std::string& level, const Settings& s) {
    LevelReport rep;
    rep.level = level;
    auto wallStart = std::chrono::steady_clock::now();
    std::string dir = (fs::temp_directory_path() / ("zp-solver-main-" + std::to_string(getpid()))).string();
    Runner runner(level, dir, s.seed);
    LevelInfo info = runner.Probe(nullptr);
    auto model = MakeModel(info.gameType);
    if (!model) {
        std::fprintf(stderr, "%s: no input model for game type '%s'\n", level.c_str(), info.gameType.c_str());
        return rep;
    }
    if (dynamic_cast<DiscreteModel*>(model.get())) return SolveDiscrete(level, s);
    rep.game = info.gameType;
    info = runner.Probe(model.get());
    rep.begunAt = BinaryBegunAt(s.game, level);
    if (!info.ok) {
        std::fprintf(stderr, "%s: the player never gets to act\n", level.c_str());
        return rep;
    }
    const double start = std::ceil((info.firstAction + 0.3) * 10) / 10;
    auto params = model->ActionParams();
    const int na = s.gridAngle, np = s.gridPull;
    auto cell = [&](int a, int p) {
        return Action{params[0].min + (params[0].max - params[0].min) * (a + 0.5f) / na,
                      params[1].min + (params[1].max - params[1].min) * (p + 0.5f) / np};
    };
    std::vector<std::vector<Action>> prefixes{{}};
    std::vector<TryResult> lastGrid;
    std::vector<Action> lastPrefix;
    for (int k = 1; k <= model->MaxActions() && !rep.solved; ++k) {
        std::vector<Candidate> tries;
        for (auto& prefix : prefixes)
            for (int a = 0; a < na; ++a)
                for (int p = 0; p < np; ++p) {
                    Candidate c{prefix};
                    c.actions.push_back(cell(a, p));
                    tries.push_back(std::move(c));
                }
        auto results = EvaluateAll(level, tries, start, s, rep.simulatedSeconds);
        rep.tries += static_cast<int>(tries.size());
        const size_t perPrefix = static_cast<size_t>(na * np);
        // The prefix whose grid wins most often, and its safest winning cell.
        int bestPrefix = -1, bestWins = 0;
        for (size_t pi = 0; pi < prefixes.size(); ++pi) {
            int wins = 0;
            for (size_t i = 0; i < perPrefix; ++i) wins += results[pi * perPrefix + i].result == Result::Won;
            if (wins > bestWins) bestWins = wins, bestPrefix = static_cast<int>(pi);
        }
        if (bestPrefix >= 0) {
            std::vector<TryResult> grid(results.begin() + static_cast<long>(bestPrefix * perPrefix),
                                        results.begin() + static_cast<long>((bestPrefix + 1) * perPrefix));
            int at = Safest(grid, na, np);
            rep.solved = true;
            rep.fewest = k;
            rep.gridShare = static_cast<double>(bestWins) / static_cast<double>(perPrefix);
            rep.best = tries[static_cast<size_t>(bestPrefix) * perPrefix + static_cast<size_t>(at)].actions;
            break;
        }
        // Keep the best few distinct prefixes by progress (humans turned, then how close the slime came).
        std::vector<size_t> order(results.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::sort(order.begin(), order.end(),
                  [&](size_t x, size_t y) { return results[x].progress > results[y].progress; });
        std::vector<std::vector<Action>> next;
        for (size_t i : order) {
            if (static_cast<int>(next.size()) >= s.beam) break;
            // Only prefixes that turned someone more than the ones kept so far are worth a new grid.
            if (std::floor(results[i].progress) < 1) continue;
            next.push_back(tries[i].actions);
        }
        if (next.empty()) break;
        prefixes = std::move(next);
    }
    if (!rep.solved) {
        std::fprintf(stderr, "%s: no win found within %d actions\n", level.c_str(), model->MaxActions());
        return rep;
    }

    // Random plausible inputs with as many actions as the fewest that win.
    std::mt19937_64 rng(s.seed * 7919 + 17);
    std::vector<Candidate> randoms;
    for (int i = 0; i < s.randomTries; ++i) {
        Candidate c;
        for (int k = 0; k < rep.fewest; ++k) {
            Action a;
            for (auto& p : params)
                a.push_back(std::uniform_real_distribution<float>(p.plausibleMin, p.plausibleMax)(rng));
            c.actions.push_back(a);
        }
        randoms.push_back(std::move(c));
    }
    auto rr = EvaluateAll(level, randoms, start, s, rep.simulatedSeconds);
    rep.tries += static_cast<int>(randoms.size());
    int wins = 0;
    for (auto& r : rr) wins += r.result == Result::Won;
    rep.randomShare = static_cast<double>(wins) / std::max(1, s.randomTries);

    // The winning script and a losing one: a weak shot that drops in front of the zombie.
    TryResult won = runner.Run(*model, rep.best, start);
    auto lines = model->ToScript(rep.best, start);
    std::vector<Action> miss{Action{10.0f, 0.12f}};
    auto missLines = model->ToScript(miss, start);
    TryResult lost = runner.RunLines(*model, missLines, start, start + 15);
    if (won.result != Result::Won)
        std::fprintf(stderr, "%s: the chosen aim did not win again\n", level.c_str());
    if (lost.result == Result::Won) std::fprintf(stderr, "%s: the missed shot wins!\n", level.c_str());
    rep.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    if (s.write) {
        fs::path levels = fs::path(s.root) / "tests" / "levels";
        char what[160];
        std::snprintf(what, sizeof what, "Wins %s in %d shot%s.", level.c_str(), rep.fewest,
                      rep.fewest > 1 ? "s" : "");
        fs::path win = levels / (level + ".script");
        WriteFileAtomically(win, FormatScript(rep, lines, won.endTime + 3.0, what));
        fs::path lose = levels / (level + ".lose.script");
        WriteFileAtomically(
            lose, FormatScript(rep, missLines, start + 20.0,
                               "Misses " + level + " with one weak shot, then idles: it stays unwon."));
        if (s.verify) {
            bool okWin = VerifyWithGame(s, level, win.string(), true);
            bool okLose = VerifyWithGame(s, level, lose.string(), false);
            std::printf("%s: game check: win script %s, lose script %s\n", level.c_str(),
                        okWin ? "wins" : "FAILS", okLose ? "stays unwon" : "FAILS");
            if (!okWin || !okLose) rep.solved = false;
        }
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    return rep;
}

void UpdateDataFile(const fs::path& path, const std::vector<LevelReport>& reports) {
    nlohmann::ordered_json doc = {{"levels", nlohmann::ordered_json::array()}};
    if (auto text = engine::FileSystem::ReadText(path.string())) {
        auto parsed = nlohmann::ordered_json::parse(*text, nullptr, false);
        if (parsed.is_object() && parsed.contains("levels") && parsed["levels"].is_array())
            doc = parsed;
        else
            std::fprintf(stderr, "%s is damaged; writing it anew\n", path.string().c_str());
    }
    auto& list = doc["levels"];
    for (auto& r : reports) {
        if (!r.solved) continue;
        nlohmann::ordered_json e = {{"level", r.level},
                                    {"game", r.game},
                                    {"fewestActions", r.fewest},
                                    {"randomWinShare", std::round(r.randomShare * 1000) / 1000},
                                    {"gridWinShare", std::round(r.gridShare * 1000) / 1000},
                                    {"tries", r.tries}};
        if (r.gridShare < 0) e.erase("gridWinShare");
        if (r.orderShare >= 0) e["orderWinShare"] = std::round(r.orderShare * 10000) / 10000;
        bool replaced = false;
        for (auto& old : list)
            if (old.value("level", "") == r.level) old = e, replaced = true;
        if (!replaced) list.push_back(e);
    }
    WriteFileAtomically(path, doc.dump(1) + "\n");
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{
        "Searches levels' player inputs on the headless game; writes winning scripts and difficulty."};
    std::vector<std::string> levels;
    Settings s;
    s.root = ZP_SOURCE_DIR;
    s.game = ZP_GAME_BINARY;
    app.add_option("levels", levels, "level names (scenes under assets/Scenes)")->required();
    app.add_option("--workers", s.workers, "worker processes (tries run in parallel)")
        ->check(CLI::Range(1, 64));
    app.add_option("--random", s.randomTries, "random plausible tries for the difficulty figure")
        ->check(CLI::Range(0, 100000));
    app.add_option("--seed", s.seed, "the game's random seed for every try");
    app.add_option("--game", s.game, "the game binary that checks the written scripts");
    app.add_option("--root", s.root, "the source tree to write scripts and the data file into");
    std::string dataFile;
    app.add_option("--data-file", dataFile,
                   "where the figures go (a game's own levels/difficulty.json; the shared table by default)");
    bool dryRun = false, noVerify = false;
    app.add_flag("--dry-run", dryRun, "print only; write nothing");
    app.add_flag("--no-verify", noVerify, "skip the final check with the game binary");
    CLI11_PARSE(app, argc, argv);
    s.write = !dryRun;
    s.verify = !noVerify;

    engine::Backends::headless = true;
    engine::Log::SetStdoutEnabled(false);
    auto& scenes = engine::World::Get().scenes();
    scenes.LoadBuildListFile(engine::FileSystem::Join(engine::Application::dataPath(), "Scenes/build.json"));

    std::vector<LevelReport> reports;
    std::printf(
        "| level | game | fewest actions | random wins (of %d) | winning grid share | tries | solve s | "
        "game s per wall s per core |\n",
        s.randomTries);
    std::printf("|---|---|---|---|---|---|---|---|\n");
    int failures = 0;
    for (auto& level : levels) {
        // The name becomes file names under tests/levels: only a scene of the build, by its plain name.
        const bool plain = !level.empty() && std::all_of(level.begin(), level.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
        });
        if (!plain || scenes.PathOf(level).empty()) {
            std::fprintf(stderr, "%s: no such level scene in Scenes/build.json; skipped\n", level.c_str());
            ++failures;
            continue;
        }
        LevelReport r = SolveLevel(level, s);
        if (!r.solved) ++failures;
        const double perCore = r.wallSeconds > 0 ? r.simulatedSeconds / (r.wallSeconds * s.workers) : 0;
        std::printf("| %s | %s | %d | %.3f | %.3f | %d | %.1f | %.0f |\n", r.level.c_str(), r.game.c_str(),
                    r.fewest, r.randomShare, r.gridShare, r.tries, r.wallSeconds, perCore);
        std::fflush(stdout);
        if (r.solved && !r.bestText.empty()) {
            std::printf("  best: %s\n", r.bestText.c_str());
            if (r.orderShare >= 0)
                std::printf("  winning orders of that length: %.4f (all tried)\n", r.orderShare);
        } else if (r.solved && !r.best.empty()) {
            std::printf("  best:");
            for (auto& a : r.best) std::printf(" (%.1f deg, pull %.2f)", a[0], a[1]);
            std::printf("\n");
        }
        reports.push_back(std::move(r));
    }
    if (s.write)
        UpdateDataFile(dataFile.empty() ? fs::path(s.root) / "assets" / "Data" / "level_difficulty.json"
                                        : fs::path(dataFile),
                       reports);
    engine::World::Reset();
    return failures ? 1 : 0;
}
