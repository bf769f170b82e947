#include "tools/level-solver/Solver.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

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
#include "tools/level-solver/TempFolder.h"

namespace LevelSolver {

namespace fs = std::filesystem;
using namespace engine;

namespace {

constexpr float kStep = 1.0f / 60.0f;
// No try plays longer than this much game time, whatever a model's moments say.
constexpr double kLongestTry = 300;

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

void Runner::Reset() {
    World::Reset();
    Random::InitState(seed_);
    // Every try starts from an empty save: a leftover one would start the progression further on.
    std::error_code ec;
    fs::remove_all(dataDir_, ec);
    if (ec) Log::Error("Cannot empty the try's data folder " + dataDir_ + ": " + ec.message());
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

// Feeds a plan's actions one after another while the try plays: each action's moment is asked of the model
// once the finger is free, with the game's report of that frame.
class PlanFeeder {
public:
    PlanFeeder(InputModel& model, const std::vector<Action>& plan, double start, ScriptHost host,
               std::vector<std::string>* script)
        : model_(model), plan_(plan), free_(start), host_(std::move(host)), script_(script) {
        if (plan_.empty()) lastEnd_ = start;
    }

    // Runs the lines due before the frame that steps from `now`.
    void BeforeFrame(double now, BaseGame::BaseGame* game) {
        if (next_ < plan_.size() && (!player_ || player_->finished()) && now + kStep > free_ - 1e-9) {
            const BaseGame::PlayReport report = game ? game->Report() : BaseGame::PlayReport{};
            const Action& a = plan_[next_];
            const int index = static_cast<int>(next_);
            const double at = std::max(free_, model_.StartOf(a, index, free_, report));
            std::vector<std::string> lines;
            const double end = model_.Lines(a, index, at, lines);
            free_ = end + model_.Rest();
            if (++next_ == plan_.size()) lastEnd_ = end;
            if (script_) script_->insert(script_->end(), lines.begin(), lines.end());
            player_ = std::make_unique<ScriptPlayer>(Parse(lines), host_);
        }
        if (player_) player_->RunUntil(now + kStep);
    }
    // Game time since the last action's input ended; negative while actions are still to come.
    double AfterLast(double now) const { return lastEnd_ < 0 ? -1 : now - lastEnd_; }

private:
    InputModel& model_;
    const std::vector<Action>& plan_;
    double free_;
    ScriptHost host_;
    std::vector<std::string>* script_;
    std::unique_ptr<ScriptPlayer> player_;
    size_t next_ = 0;
    double lastEnd_ = -1;
};

// Steps the world until the model decides, or the plan has settled undecided.
TryResult PlayPlan(InputModel& model, PlanFeeder& feeder, double stepStart) {
    TryResult r;
    Ref<BaseGame::BaseGame> cached;
    for (;;) {
        BaseGame::BaseGame* g = FindGame(cached);
        feeder.BeforeFrame(Time::time, Begun(g) ? g : nullptr);
        World::Get().Step(kStep);
        g = FindGame(cached);
        const double afterLast = feeder.AfterLast(Time::time);
        if (Begun(g)) {
            const Outcome o = model.Judge(g->Report(), afterLast);
            r.progress = std::max(r.progress, o.progress);
            if (o.result != Result::Running) {
                r.result = o.result;
                break;
            }
        }
        if (afterLast >= model.SettleTime() || Time::time > kLongestTry) break;
    }
    r.endTime = Time::time;
    r.simulated = Time::time - stepStart;
    return r;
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

double BinaryBegunAt(const std::string& game, const std::string& level) {
    // Measured on the game binary itself (offline, no splash), the run a written script is replayed in.
    const TempFolder folder("begin");
    const fs::path dir = folder.path();
    const fs::path probe = dir / "probe.script";
    {
        std::ofstream out(probe);
        out << "0 begin\n0.1 quit\n";
    }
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
        if (size_t i = log.find(mark); i != std::string::npos) at = std::atof(log.c_str() + i + mark.size());
    }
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

double FirstActionTime(const LevelInfo& info) {
    return std::ceil((info.firstAction + 0.3) * 10) / 10;
}

TryResult Runner::Run(InputModel& model, const std::vector<Action>& plan, double start,
                      std::vector<std::string>* script) {
    Reset();
    Session s;
    model.Restart();
    if (!StartLevel(level_, s, {})) return {Result::Lost};
    PlanFeeder feeder(model, plan, start, s.host, script);
    return PlayPlan(model, feeder, 0);
}

TryResult Runner::RunLines(InputModel& model, const std::vector<std::string>& lines, double maxSeconds) {
    Reset();
    Session s;
    TryResult r;
    model.Restart();
    auto parsed = Parse(lines);
    const double last = parsed.empty() ? 0 : parsed.back().time;
    if (!StartLevel(level_, s, std::move(parsed))) return {Result::Lost};
    Ref<BaseGame::BaseGame> cached;
    while (Time::time < maxSeconds) {
        s.player->RunUntil(Time::time + kStep, kStep);
        World::Get().Step(kStep);
        BaseGame::BaseGame* g = FindGame(cached);
        if (!Begun(g)) continue;
        const Outcome o = model.Judge(g->Report(), Time::time - last);
        r.progress = std::max(r.progress, o.progress);
        if (o.result != Result::Running) {
            r.result = o.result;
            break;
        }
    }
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

TryResult Runner::ContinueWith(InputModel& model, const std::vector<Action>& plan, double start) {
    model.Restart();
    PlanFeeder feeder(model, plan, start, snapshotSession ? snapshotSession->host : ScriptHost{}, nullptr);
    return PlayPlan(model, feeder, snapshotTime);
}

}  // namespace LevelSolver
