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
#include <functional>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <stdexcept>

#include "engine/core/Application.h"
#include "engine/core/Backends.h"
#include "engine/core/FileSystem.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "tools/level-solver/DiscreteSearch.h"
#include "tools/level-solver/Evaluator.h"
#include "tools/level-solver/Jitter.h"
#include "tools/level-solver/Solver.h"
#include "tools/level-solver/TempFolder.h"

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
    std::vector<int> grid{22, 14};  // grid cells along each continuous dimension (8 beyond the list)
    int beam = 3;
    int choiceBeam = 12;  // prefixes kept per depth by the search over discrete choices
    int seeds = 20;       // a level the game draws at random is proven on this many seeds
};

std::string ReadAll(FILE* f) {
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    return out;
}

// The ground truth: the game binary plays the script as CI does.
bool VerifyWithGame(const Settings& s, const std::string& level, const std::string& script, bool expectWin,
                    double dt = 0) {
    const TempFolder folder("check");
    const std::string dir = (fs::path(folder.path()) / "data").string();
    // Arguments are our own paths and level names checked against the scene list, never shell text from
    // outside; they are quoted all the same.
    auto quote = [](const std::string& v) {
        std::string q = "'";
        for (char c : v) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return q + "'";
    };
    std::string cmd = quote(s.game) + " --headless --data-dir " + quote(dir) + " --levels " +
                      quote(level + ",Level_After") + " --script " + quote(script) + " --seconds 120";
    if (dt > 0) cmd += " --dt " + std::to_string(dt);
    cmd += " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return false;
    std::string log = ReadAll(p);
    int rc = pclose(p);
    const bool won = log.find("completed_level_1 " + level) != std::string::npos;
    return rc == 0 && won == expectWin;
}

// Writes beside the target and renames over it, so a reader finds either the old text or the new
// one. The stream is closed by the end of its block, before the rename.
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
    double gridShare = -1;   // continuous models: the winning share of the aim grid of the last action
    double orderShare = -1;  // discrete models: the exact share of winning orders, when every one was tried
    int64_t tries = 0;
    int64_t crashed = 0;
    double wallSeconds = 0;
    double simulatedSeconds = 0;
    std::vector<Action> best;
    std::string bestText;
    // Levels drawn at random: over `seedsTried` seeds, how many a shortest plan was found for, and its fewest
    // actions (least and most over those seeds).
    int seedsTried = 0;
    int seedsWon = 0;
    int fewestLeast = 0;
    int fewestMost = 0;
};

// Puts a script together in the order comment, begin lines, input lines, quit. The time is printed
// with three decimals, so 12.5 becomes "12.500 quit".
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

// The cell of a grid that wins with the most winning neighbours (within two cells along every dimension): the
// safest aim. -1 when none wins.
int Safest(const std::vector<TryResult>& grid, const std::vector<int>& cells) {
    const size_t dims = cells.size();
    auto coords = [&](int index) {
        std::vector<int> c(dims);
        for (size_t d = dims; d-- > 0;) c[d] = index % cells[d], index /= cells[d];
        return c;
    };
    int best = -1, bestScore = -1;
    for (int i = 0; i < static_cast<int>(grid.size()); ++i) {
        if (grid[static_cast<size_t>(i)].result != Result::Won) continue;
        const std::vector<int> at = coords(i);
        int score = 0;
        for (int j = 0; j < static_cast<int>(grid.size()); ++j) {
            if (grid[static_cast<size_t>(j)].result != Result::Won) continue;
            const std::vector<int> other = coords(j);
            bool near = true;
            for (size_t d = 0; d < dims && near; ++d) near = std::abs(other[d] - at[d]) <= 2;
            score += near;
        }
        if (score > bestScore) bestScore = score, best = i;
    }
    return best;
}

// Continuous inputs: a grid over each action's dimensions, shot after shot, keeping the few prefixes that made
// the most progress.
void SearchGrid(const InputModel& model, ForkEvaluator& evaluate, const Settings& s, LevelReport& rep) {
    const auto params = model.ActionParams();
    std::vector<int> cells;
    for (size_t d = 0; d < params.size(); ++d) cells.push_back(d < s.grid.size() ? s.grid[d] : 8);
    int perPrefix = 1;
    for (int c : cells) perPrefix *= c;
    auto cell = [&](int index) {
        Action a(params.size());
        for (size_t d = params.size(); d-- > 0;) {
            const int k = index % cells[d];
            index /= cells[d];
            a[d] = params[d].min + (params[d].max - params[d].min) * (static_cast<float>(k) + 0.5f) /
                                       static_cast<float>(cells[d]);
        }
        return a;
    };
    std::vector<std::vector<Action>> prefixes{{}};
    for (int k = 1; k <= model.MaxActions() && !rep.solved; ++k) {
        std::vector<std::vector<Action>> tries;
        for (auto& prefix : prefixes)
            for (int i = 0; i < perPrefix; ++i) {
                tries.push_back(prefix);
                tries.back().push_back(cell(i));
            }
        auto results = evaluate(tries);
        // The prefix whose grid wins most often, and its safest winning cell.
        int bestPrefix = -1, bestWins = 0;
        for (size_t pi = 0; pi < prefixes.size(); ++pi) {
            int wins = 0;
            for (int i = 0; i < perPrefix; ++i)
                wins += results[pi * static_cast<size_t>(perPrefix) + static_cast<size_t>(i)].result ==
                        Result::Won;
            if (wins > bestWins) bestWins = wins, bestPrefix = static_cast<int>(pi);
        }
        if (bestPrefix >= 0) {
            const auto from = results.begin() + static_cast<long>(bestPrefix) * perPrefix;
            const std::vector<TryResult> grid(from, from + perPrefix);
            const int at = Safest(grid, cells);
            rep.solved = true;
            rep.fewest = k;
            if (model.Share() == ShareKind::Grid) rep.gridShare = static_cast<double>(bestWins) / perPrefix;
            rep.best = tries[static_cast<size_t>(bestPrefix) * static_cast<size_t>(perPrefix) +
                             static_cast<size_t>(at)];
            break;
        }
        // Keep the best few prefixes by progress; only those that turned someone are worth a new grid.
        std::vector<size_t> order(results.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t x, size_t y) { return results[x].progress > results[y].progress; });
        std::vector<std::vector<Action>> next;
        for (size_t i : order) {
            if (static_cast<int>(next.size()) >= s.beam) break;
            if (std::floor(results[i].progress) < 1) continue;
            next.push_back(tries[i]);
        }
        if (next.empty()) break;
        prefixes = std::move(next);
    }
    if (!rep.solved) return;
    // Random plausible inputs with as many actions as the fewest that win.
    std::mt19937_64 rng(s.seed * 7919 + 17);
    std::vector<std::vector<Action>> randoms(static_cast<size_t>(s.randomTries));
    for (auto& plan : randoms)
        for (int k = 0; k < rep.fewest; ++k) plan.push_back(model.RandomAction(rng));
    int wins = 0;
    for (auto& r : evaluate(randoms)) wins += r.result == Result::Won;
    rep.randomShare = static_cast<double>(wins) / std::max(1, s.randomTries);
    for (size_t i = 0; i < rep.best.size(); ++i) rep.bestText += (i ? " " : "") + model.Describe(rep.best[i]);
}

// Discrete inputs: breadth-first over orders of choices (DiscreteSearch), each prefix judged alive while undecided.
void SearchChoices(const InputModel& model, ForkEvaluator& evaluate, const Settings& s, LevelReport& rep,
                   std::function<bool(const std::vector<Action>&)> accept) {
    SearchSettings settings;
    settings.accept = std::move(accept);
    settings.beam = s.choiceBeam;
    // Fewer wins hold at every pace: keep more prefixes on the way to find one that does.
    if (settings.accept) settings.beam *= 3;
    settings.randomTries = s.randomTries;
    settings.seed = s.seed;
    settings.maxActions = std::min(settings.maxActions, model.MaxActions());
    auto judge = [&](const std::vector<std::vector<Action>>& prefixes) {
        std::vector<Judged> out;
        for (const TryResult& r : evaluate(prefixes)) out.push_back({r.result, r.progress, r.endTime});
        return out;
    };
    const SearchResult found = SearchDiscrete(model, judge, settings);
    if (found.rejected)
        std::printf("%s: %lld wins turned down for losing at another pace\n", rep.level.c_str(),
                    static_cast<long long>(found.rejected));
    rep.solved = found.solved;
    rep.fewest = found.fewest;
    rep.best = found.best;
    rep.randomShare = found.randomShare;
    if (found.exhausted) rep.orderShare = found.orderShare;
    for (size_t i = 0; i < found.best.size(); ++i)
        rep.bestText += (i ? ", " : "") + model.Describe(found.best[i]);
}

// A level the game draws from its random source is searched again on each of `s.seeds` seeds (the first being
// the solver's own): the shortest plan of each, its fewest actions, and how many seeds have one at all.
void ProveOnSeeds(const std::string& level, const InputModel& model, const Settings& s, LevelReport& rep) {
    const TempFolder folder("seeds");
    const std::string& dir = folder.path();
    for (int k = 0; k < s.seeds; ++k) {
        const uint64_t seed = s.seed + static_cast<uint64_t>(k);
        Runner runner(level, dir, seed);
        auto probe = MakeModel(runner.Probe(nullptr).gameType);
        if (!probe) continue;
        const LevelInfo info = runner.Probe(probe.get());
        ++rep.seedsTried;
        if (!info.ok) continue;
        ForkEvaluator evaluate(level, seed, s.workers, FirstActionTime(info));
        evaluate.gameType = info.gameType;
        int fewest = 0;
        bool won = false;
        if (model.Discrete()) {
            SearchSettings settings;
            settings.maxActions = std::min(settings.maxActions, probe->MaxActions());
            auto judge = [&](const std::vector<std::vector<Action>>& prefixes) {
                std::vector<Judged> out;
                for (const TryResult& r : evaluate(prefixes))
                    out.push_back({r.result, r.progress, r.endTime});
                return out;
            };
            const SearchResult found = FindShortest(probe->Choices(), judge, settings);
            won = found.solved;
            for (const Action& a : found.best) fewest += probe->Counts(a);
        } else {
            Settings quick = s;
            quick.randomTries = 0;
            LevelReport one;
            SearchGrid(*probe, evaluate, quick, one);
            won = one.solved;
            fewest = one.fewest;
        }
        rep.tries += evaluate.tries;
        rep.crashed += evaluate.crashed;
        rep.simulatedSeconds += evaluate.represented;
        if (!won) {
            std::fprintf(stderr, "%s: no win found on seed %llu\n", level.c_str(),
                         static_cast<unsigned long long>(seed));
            continue;
        }
        rep.fewestLeast = rep.seedsWon ? std::min(rep.fewestLeast, fewest) : fewest;
        rep.fewestMost = rep.seedsWon ? std::max(rep.fewestMost, fewest) : fewest;
        ++rep.seedsWon;
    }
}

LevelReport SolveLevel(const std::string& level, const Settings& s) {
    LevelReport rep;
    rep.level = level;
    const auto wallStart = std::chrono::steady_clock::now();
    // The runner's data folder goes whichever way the level ends.
    const TempFolder folder("main");
    Runner runner(level, folder.path(), s.seed);
    LevelInfo info = runner.Probe(nullptr);
    auto model = MakeModel(info.gameType);
    if (!model)
        throw std::runtime_error(level + ": no input model for game type '" + info.gameType +
                                 "' (an empty type: the level's game never began)");
    rep.game = info.gameType;
    info = runner.Probe(model.get());
    if (!info.ok) {
        std::fprintf(stderr, "%s: the player never gets to act\n", level.c_str());
        return rep;
    }
    rep.begunAt = BinaryBegunAt(s.game, level);
    const double start = FirstActionTime(info);
    ForkEvaluator evaluate(level, s.seed, s.workers, start);
    evaluate.gameType = info.gameType;
    // A win is taken only when the game binary also wins it at each of the model's other paces.
    const auto paces = model->Paces();
    std::vector<int> lostAt(paces.size(), 0);
    const TempFolder paceFolder("pace");
    auto atEveryPace = [&](const std::vector<Action>& plan) {
        std::vector<std::string> lines;
        const TryResult r = runner.Run(*model, plan, start, &lines);
        if (r.result != Result::Won) return false;
        const fs::path file = fs::path(paceFolder.path()) / "pace.script";
        for (size_t i = 0; i < paces.size(); ++i) {
            const InputModel::Pace& pace = paces[i];
            const auto played = pace.jitter > 0 ? Jittered(lines, pace.jitter) : lines;
            WriteFileAtomically(file, FormatScript(rep, played, r.endTime + 8.0, "a pace check"));
            if (!VerifyWithGame(s, level, file.string(), true, pace.dt)) return ++lostAt[i], false;
        }
        return true;
    };
    if (model->Discrete())
        SearchChoices(*model, evaluate, s, rep,
                      paces.empty() ? std::function<bool(const std::vector<Action>&)>{} : atEveryPace);
    else
        SearchGrid(*model, evaluate, s, rep);
    for (size_t i = 0; i < paces.size(); ++i)
        if (lostAt[i])
            std::printf("%s: %d wins lost at dt %.4f, jitter %d\n", level.c_str(), lostAt[i],
                        paces[i].dt > 0 ? paces[i].dt : 1.0 / 60, paces[i].jitter);
    rep.tries = evaluate.tries;
    rep.crashed = evaluate.crashed;
    rep.simulatedSeconds = evaluate.represented;
    if (!rep.solved) {
        std::fprintf(stderr, "%s: no win found within %d actions\n", level.c_str(), model->MaxActions());
        return rep;
    }

    // The winning script is the lines the best plan was played with; the losing one is the model's.
    std::vector<std::string> lines;
    const TryResult won = runner.Run(*model, rep.best, start, &lines);
    const auto missLines = model->LosingLines(start);
    const TryResult lost = runner.RunLines(*model, missLines, start + 20);
    if (won.result != Result::Won)
        std::fprintf(stderr, "%s: the chosen plan did not win again\n", level.c_str());
    if (lost.result == Result::Won) std::fprintf(stderr, "%s: the losing input wins!\n", level.c_str());
    int counted = 0;
    for (const Action& a : rep.best) counted += model->Counts(a);
    rep.fewest = counted;
    if (model->RandomLevel() && s.seeds > 1) ProveOnSeeds(level, *model, s, rep);
    rep.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    if (s.write) {
        const fs::path levels = fs::path(s.root) / "tests" / "levels";
        // A judged win is declared by the game after its closing pose, within a few seconds.
        const fs::path win = levels / (level + ".script");
        WriteFileAtomically(win, FormatScript(rep, lines, won.endTime + 8.0,
                                              model->WinningText(level, rep.fewest, rep.bestText)));
        const fs::path lose = levels / (level + ".lose.script");
        WriteFileAtomically(lose, FormatScript(rep, missLines, start + 20.0, model->LosingText(level)));
        if (s.verify) {
            const bool okWin = VerifyWithGame(s, level, win.string(), true);
            const bool okLose = VerifyWithGame(s, level, lose.string(), false);
            std::printf("%s: game check: win script %s, lose script %s\n", level.c_str(),
                        okWin ? "wins" : "FAILS", okLose ? "stays unwon" : "FAILS");
            if (!okWin || !okLose) rep.solved = false;
        }
    }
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
                                    {"tries", static_cast<int64_t>(r.tries)}};
        if (r.gridShare < 0) e.erase("gridWinShare");
        if (r.orderShare >= 0) e["orderWinShare"] = std::round(r.orderShare * 10000) / 10000;
        if (r.seedsTried > 0) {
            e["seedsTried"] = r.seedsTried;
            e["seedWinShare"] = std::round(1000.0 * r.seedsWon / r.seedsTried) / 1000;
            e["fewestActionsOverSeeds"] = {r.fewestLeast, r.fewestMost};
        }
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
    app.add_option("--choice-beam", s.choiceBeam,
                   "prefixes kept per depth when searching discrete choices (tripled under a pace check)")
        ->check(CLI::Range(1, 1000));
    app.add_option("--seeds", s.seeds, "seeds a level drawn at random is proven on")
        ->check(CLI::Range(1, 1000));
    app.add_option("--game", s.game, "the game binary that checks the written scripts");
    app.add_option("--root", s.root, "the source tree to write scripts and the data file into");
    std::string dataFile;
    app.add_option("--data-file", dataFile,
                   "where the figures go (a game's own levels/difficulty.json; the shared table by default)");
    std::string solveAssets;
    app.add_option(
           "--solve-assets", solveAssets,
           "search on the levels of this assets folder (a level written with margins), while the game "
           "binary checks every win on its own assets")
        ->check(CLI::ExistingDirectory);
    bool dryRun = false, noVerify = false;
    app.add_flag("--dry-run", dryRun, "print only; write nothing");
    app.add_flag("--no-verify", noVerify, "skip the final check with the game binary");
    CLI11_PARSE(app, argc, argv);
    s.write = !dryRun;
    s.verify = !noVerify;

    engine::Backends::headless = true;
    engine::Log::SetStdoutEnabled(false);
    if (!solveAssets.empty()) engine::Application::SetDataPath(solveAssets);
    auto& scenes = engine::World::Get().scenes();
    scenes.LoadBuildListFile(engine::FileSystem::Join(engine::Application::dataPath(), "Scenes/build.json"));

    std::vector<LevelReport> reports;
    std::printf(
        "| level | game | fewest actions | random wins (of %d) | winning share | tries | solve s | "
        "game s per wall s per core |\n",
        s.randomTries);
    std::printf("|---|---|---|---|---|---|---|---|\n");
    int failures = 0;
    bool broken = false;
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
        LevelReport r;
        try {
            r = SolveLevel(level, s);
        } catch (const std::exception& e) {
            // Not "no solution": the search itself did not run, and nothing it reports can be trusted.
            std::fprintf(stderr, "SOLVER FAILED: %s\n", e.what());
            std::printf("  %s: SOLVER FAILED (%s)\n", level.c_str(), e.what());
            std::fflush(stdout);
            broken = true;
            ++failures;
            continue;
        }
        if (!r.solved) ++failures;
        const double perCore = r.wallSeconds > 0 ? r.simulatedSeconds / (r.wallSeconds * s.workers) : 0;
        auto share = [](double v) {
            char buf[32];
            if (v < 0) return std::string("-");
            std::snprintf(buf, sizeof buf, "%.4f", v);
            return std::string(buf);
        };
        std::printf("| %s | %s | %d | %.3f | %s | %lld | %.1f | %.0f |\n", r.level.c_str(), r.game.c_str(),
                    r.fewest, r.randomShare, share(r.gridShare >= 0 ? r.gridShare : r.orderShare).c_str(),
                    static_cast<long long>(r.tries), r.wallSeconds, perCore);
        if (r.crashed)
            std::printf("  %lld tries crashed (counted as lost)\n", static_cast<long long>(r.crashed));
        if (r.solved) std::printf("  best: %s\n", r.bestText.c_str());
        if (r.seedsTried > 0)
            std::printf("  seeds: %d of %d won by their shortest plan, fewest actions %d-%d\n", r.seedsWon,
                        r.seedsTried, r.fewestLeast, r.fewestMost);
        std::fflush(stdout);
        reports.push_back(std::move(r));
    }
    if (s.write)
        UpdateDataFile(dataFile.empty() ? fs::path(s.root) / "assets" / "Data" / "level_difficulty.json"
                                        : fs::path(dataFile),
                       reports);
    engine::World::Reset();
    // 2: the solver could not do its work (unlike 1: a level without a win, or a skipped level).
    return broken ? 2 : failures ? 1 : 0;
}
