/*
 * Plays one level headlessly at a fixed frame rate and reports how far the input got. A fresh try
 * resets the world, starts the level, then alternates between running due script lines and
 * stepping the world until the input model gives a verdict or time runs out. Snapshot and
 * ContinueWith split that loop in two, so the second half can start from a state already reached.
 * The world, clock, random state, preferences and snapshot are process-wide, so a process holds
 * one run at a time.
 */
#include "tools/level-solver/Solver.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/GameHooks.h"
#include "app/Options.h"
#include "app/Script.h"
#include "core/BaseGame.h"
#include "engine/core/Application.h"
#include "engine/core/Backends.h"
#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "engine/core/Query.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"

namespace LevelSolver {

namespace fs = std::filesystem;
using namespace engine;

namespace {

// Both the script and the world advance by this constant, so a run does not depend on the speed of
// the machine.
constexpr float kStep = 1.0f / 60.0f;

// The level's game, once the game view has begun it.
BaseGame::BaseGame* FindGame(Ref<BaseGame::BaseGame>& cached) {
    // The search is repeated while no game exists yet, and again once the cached one is destroyed.
    if (BaseGame::BaseGame* g = cached.Get(); g && !g->entity().isDestroyed()) return g;
    cached = FindObjectOfType<BaseGame::BaseGame>();
    return cached.Get();
}

}  // namespace

Runner::Runner(std::string level, std::string dataDir, uint64_t seed)
    : level_(std::move(level)), dataDir_(std::move(dataDir)), seed_(seed) {}

// Must come before StartLevel: the data directory is emptied and the preferences pointed into it,
// so a try finds no saved progress from an earlier one. File system errors are ignored here.
void Runner::Reset() {
    World::Reset();
    Random::InitState(seed_);
    std::error_code ec;
    fs::remove_all(dataDir_, ec);
    fs::create_directories(dataDir_, ec);
    Application::SetPersistentDataPath(dataDir_);
    Preferences::SetFile((fs::path(dataDir_) / "prefs.json").string());
}

namespace {

// Members are destroyed in reverse order, so the player goes before the host it was built with.
struct Session {
    ScriptHost host;
    std::unique_ptr<ScriptPlayer> player;
};

bool StartLevel(const std::string& level, Session& s, std::vector<ScriptLine> lines) {
    GameHooks::Install(s.host);
    s.player = std::make_unique<ScriptPlayer>(std::move(lines), s.host);
    Options options;
    options.headless = options.headlessForced = true;
    // Offline and without the splash: every try starts the same, fast; scripts sync with "begin".
    options.offline = true;
    Backends::offline = true;
    options.splashSeconds = 0.0;
    // The same list that BinaryBegunAt passes on the command line, so both runs are set up with
    // the same levels.
    options.levels = {level, "Level_After"};
    return GameHooks::Start(options);
}

// A parse error is only logged; the lines the parser returned are still played.
std::vector<ScriptLine> Parse(const std::vector<std::string>& text) {
    std::string joined;
    for (auto& l : text) joined += l + "\n";
    auto parsed = ParseScript(joined, "solver");
    if (!parsed.error.empty()) Log::Error(parsed.error);
    return parsed.lines;
}

// Accepts null, so the loops can pass on what FindGame returns before the level exists.
bool Begun(BaseGame::BaseGame* g) {
    return g && g->runState != BaseGame::BaseGame::RunState::IDLE;
}

}  // namespace

std::string BeginLines(double begunAt) {
    // Rounded up: a "begin" at or after the frame it waits for leaves the script's timing alone.
    char line[96];
    // A begin at 1.23333 s becomes 1233.33 ms, then "1.234 begin". Subtracting 1e-6 keeps a whole
    // millisecond with a tiny rounding error from moving up to the next one.
    std::snprintf(line, sizeof line, "%.3f begin\n", std::ceil(begunAt * 1000 - 1e-6) / 1000);
    return std::string("# Waits for the level's game to begin (after the splash, when there is one).\n") +
           line;
}

// Runs the binary on a two-line script and reads the begin time from its log. Returns 0 if the
// process cannot be started or the log lacks the marker.
double BinaryBegunAt(const std::string& game, const std::string& level) {
    // Measured on the game binary itself (offline, no splash), the run a written script is replayed in.
    const fs::path dir = fs::temp_directory_path() / ("zp-solver-begin-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path probe = dir / "probe.script";
    {
        // The inner scope closes the stream, so the script is fully on disk before the binary
        // reads it.
        std::ofstream out(probe);
        out << "0 begin\n0.1 quit\n";
    }
    // Wraps a value in single quotes for the shell; a quote inside closes, escapes and reopens
    // them, so it's becomes 'it'\''s'.
    auto quote = [](const std::string& v) {
        std::string q = "'";
        for (char c : v) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return q + "'";
    };
    const std::string cmd = quote(game) + " --headless --offline --splash 0 --data-dir " +
                            quote((dir / "data").string()) + " --levels " + quote(level + ",Level_After") +
                            " --script " + quote(probe.string()) + " --seconds 60 2>&1";
    double at = 0;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        std::string log;
        char buf[4096];
        while (size_t n = fread(buf, 1, sizeof buf, p)) log.append(buf, n);
        pclose(p);
        const std::string mark = "the level began ";
        // atof stops at the first character that is not part of a number, so text after the time
        // does no harm.
        if (size_t i = log.find(mark); i != std::string::npos) at = std::atof(log.c_str() + i + mark.size());
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    return at;
}

// Without a model it stops as soon as the game has begun, and ok means a type name was found. With
// one it goes on until the model can act; if maxSeconds passes first, ok stays false though
// gameType may be filled.
LevelInfo Runner::Probe(InputModel* model, double maxSeconds) {
    Reset();
    Session s;
    LevelInfo info;
    if (!StartLevel(level_, s, {})) return info;
    Ref<BaseGame::BaseGame> cached;
    while (Time::time < maxSeconds) {
        World::Get().Step(kStep);
        BaseGame::BaseGame* g = FindGame(cached);
        if (!Begun(g)) continue;
        if (info.gameType.empty()) {
            const TypeInfo* t = g->GetTypeInfo();
            info.gameType = t ? t->name : "";
            if (!model) break;
        }
        if (model && model->CanAct(*g)) {
            // The model is prepared on the live game in the very frame that becomes firstAction.
            model->Prepare(*g);
            info.firstAction = Time::time;
            info.ok = true;
            break;
        }
    }
    if (!model) info.ok = !info.gameType.empty();
    return info;
}

TryResult Runner::RunLines(InputModel& model, const std::vector<std::string>& lines, double lastActionStart,
                           double maxSeconds) {
    Reset();
    Session s;
    TryResult r;
    model.Restart();
    if (!StartLevel(level_, s, Parse(lines))) {
        r.result = Result::Lost;
        return r;
    }
    Ref<BaseGame::BaseGame> cached;
    while (Time::time < maxSeconds) {
        // Input due by the end of the coming frame is delivered first, so that frame's step
        // already sees it.
        s.player->RunUntil(Time::time + kStep);
        World::Get().Step(kStep);
        BaseGame::BaseGame* g = FindGame(cached);
        if (!Begun(g)) continue;
        // The second argument is negative until the last action starts, which lets the model tell
        // waiting from settling.
        Outcome o = model.Observe(*g, Time::time - lastActionStart);
        // Keeps the best progress seen, even if the game later falls back.
        r.progress = std::max(r.progress, o.progress);
        if (o.result != Result::Running) {
            r.result = o.result;
            break;
        }
    }
    // Running out of time without a verdict counts as a loss.
    if (r.result == Result::Running) r.result = Result::Lost;
    r.endTime = Time::time;
    r.simulated = Time::time;
    return r;
}

namespace {
// The world of the snapshot, kept in this process.
Session* snapshotSession = nullptr;
// Subtracted in ContinueWith, so simulated counts only the seconds played after the snapshot.
double snapshotTime = 0;
}  // namespace

// With start at 2.0 it stops at frame 119, about 1.983 s, and the next step reaches 2.0. Returns
// false if the level fails to start, no game is found or the model cannot act yet.
bool Runner::Snapshot(InputModel& model, double start) {
    Reset();
    // Static, so the host and player outlive this call while the world goes on running.
    static Session session;
    session = Session{};
    snapshotSession = &session;
    if (!StartLevel(level_, session, {})) return false;
    Ref<BaseGame::BaseGame> cached;
    // Lines at `start` run before the frame that reaches it: stop one frame short of that.
    while (Time::time + kStep < start - 1e-6) World::Get().Step(kStep);
    snapshotTime = Time::time;
    BaseGame::BaseGame* g = FindGame(cached);
    return g && model.CanAct(*g);
}

// Does not reset anything: it moves the snapshot's world itself, so a second call in the same
// process would go on from where the first ended. Line times are still absolute game times, as in
// RunLines.
TryResult Runner::ContinueWith(InputModel& model, const std::vector<std::string>& lines,
                               double lastActionStart, double maxSeconds) {
    TryResult r;
    model.Restart();
    ScriptPlayer player(Parse(lines), snapshotSession ? snapshotSession->host : ScriptHost{});
    Ref<BaseGame::BaseGame> cached;
    while (Time::time < maxSeconds) {
        player.RunUntil(Time::time + kStep);
        World::Get().Step(kStep);
        BaseGame::BaseGame* g = FindGame(cached);
        if (!Begun(g)) continue;
        Outcome o = model.Observe(*g, Time::time - lastActionStart);
        r.progress = std::max(r.progress, o.progress);
        if (o.result != Result::Running) {
            r.result = o.result;
            break;
        }
    }
    if (r.result == Result::Running) r.result = Result::Lost;
    r.endTime = Time::time;
    r.simulated = Time::time - snapshotTime;
    return r;
}

TryResult Runner::Run(InputModel& model, const std::vector<Action>& actions, double start) {
    // Start of the last action: three actions from 2.0 with a spacing of 0.5 give 3.0. The size is
    // cast before subtracting, so an empty list gives -1 and not a huge unsigned number.
    const double last = start + model.ActionSpacing() * (static_cast<double>(actions.size()) - 1);
    return RunLines(model, model.ToScript(actions, start), actions.empty() ? start : last,
                    last + model.SettleTime() + 0.5);
}

}  // namespace LevelSolver
