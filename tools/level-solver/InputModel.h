#pragma once
// What a mini-game shows the level solver, and all the solver knows of it. The solver knows no game: a game plugs
// in by registering a model for its game component's type name, from its own folder (games/<Name>/solver/):
//
//     const bool registered = RegisterModel("SpitChainGame.Game", [] { return std::make_unique<MyModel>(); });
//
// A model
//   - declares its inputs. An action is either a point in a few continuous dimensions (ActionParams: SpitChain's
//     pull direction and length) or one of a few discrete choices (Choices: which digit to draw, and whether to
//     wait for the game's next moment). Each action has a moment, found while the try plays: StartOf is asked
//     once the finger is free, with the game's report of that frame (its next moment worth acting at);
//   - turns one action into script lines (Lines: pointer events in window pixels, the format CI replays);
//   - judges a try from the game's PlayReport only (Judge), never from the game's fields or copies of its
//     timers, so a tuning change in a level reaches the model by itself. Prepare may read read-only facts of the
//     level once (the camera's mapping of the touch plane to pixels, how many choices there are);
//   - owns its losing input (LosingLines) and the wording of the scripts it makes (WinningText, LosingText,
//     Describe);
//   - defines its game's published figures: what a random plausible action is (RandomAction, for the share of
//     random inputs that win), which actions count for "fewest actions" (Counts), and how the winning share is
//     measured (Share: the aim grid around the best plan, every order of the shortest length, or none: "-"),
//     and whether its levels are drawn at random (RandomLevel: proven on many seeds).
//
// A try is the level played headless through the real level flow, from a fresh world or from a snapshot taken
// just before the first action; the plan's actions are fed one after another: action i starts at
// StartOf(i, free, report), its lines run, the finger is free again Rest() seconds after its input ends. After the
// last action the try is judged every frame until Judge decides, or SettleTime() has passed (undecided).
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/PlayReport.h"

namespace BaseGame {
class BaseGame;
}

namespace LevelSolver {

// One continuous dimension of an action.
struct ParamRange {
    std::string name;
    float min = 0;
    float max = 1;
    // Plausible values for random tries (what a player might do), within min..max.
    float plausibleMin = 0;
    float plausibleMax = 1;
};

using Action = std::vector<float>;  // one value per ParamRange, or one of Choices()

enum class Result { Running, Won, Lost };

struct Outcome {
    Result result = Result::Running;  // Running: not decided yet
    float progress = 0;               // partial credit: higher is closer to a win
};

// How a level's winning share is measured for publishing.
enum class ShareKind {
    Grid,        // the share of the aim grid for the last action (continuous inputs) that wins
    EveryOrder,  // the exact share of every order of the shortest plan's length (discrete; "-" when too many)
    None,        // not published: "-"
};

class InputModel {
public:
    virtual ~InputModel() = default;

    // --- Inputs ---
    // Continuous: the dimensions of one action (empty for a discrete model).
    virtual std::vector<ParamRange> ActionParams() const { return {}; }
    // Discrete: the actions a player can pick from at each step (empty for a continuous model). They may depend
    // on what Prepare read (how many pins or portals); the solver asks only after it.
    virtual std::vector<Action> Choices() const { return {}; }
    bool Discrete() const { return !Choices().empty(); }
    // At most this many actions are searched.
    virtual int MaxActions() const = 0;
    // When action `index` of a plan starts: the finger is free from `free` (for the first action, the first
    // moment the solver lets the player act), and the game reports `report` at that frame. Default: at once.
    virtual double StartOf(const Action& action, int index, double free,
                           const BaseGame::PlayReport& report) const;
    // Appends the action's script lines ("3.250 down 120 800") from game time `at`; returns when its input ends.
    virtual double Lines(const Action& action, int index, double at, std::vector<std::string>& out) const = 0;
    // Game seconds from the end of one action's input to the earliest start of the next.
    virtual double Rest() const = 0;
    // Game seconds after the last action's input ends before an undecided try stops (what it did has shown).
    virtual double SettleTime() const = 0;

    // --- Reading the game ---
    // True once the player can act. Default: the game runs and reports a moment worth acting at.
    virtual bool CanAct(const BaseGame::BaseGame& game) const;
    // Reads read-only facts of the running level (the camera, the number of choices) when the player first can
    // act, before any try.
    virtual void Prepare(const BaseGame::BaseGame& game) { (void)game; }
    // A fresh try begins.
    virtual void Restart() {}
    // Every frame of a try: the game's report and game time since the last action's input ended (negative
    // while actions are still to come). Default: the game's own decision and progress.
    virtual Outcome Judge(const BaseGame::PlayReport& report, double afterLast);

    // --- What the solver writes and publishes ---
    // The losing input, from game time `start` (default: none, the player idles).
    virtual std::vector<std::string> LosingLines(double start) const;
    // The first comment line of the winning and the losing script.
    virtual std::string WinningText(const std::string& level, int fewest, const std::string& plan) const;
    virtual std::string LosingText(const std::string& level) const;
    // One action in words ("draw 2 at the next soldier", "41.0 deg, pull 0.52").
    virtual std::string Describe(const Action& action) const;
    // A random plausible action, for the share of random inputs that win. Default: uniform within the
    // plausible ranges, or over the choices.
    virtual Action RandomAction(std::mt19937_64& rng) const;
    // Whether an action counts for "fewest actions" (a stroke, not a wait).
    virtual bool Counts(const Action& action) const {
        (void)action;
        return true;
    }
    virtual ShareKind Share() const { return Discrete() ? ShareKind::EveryOrder : ShareKind::Grid; }
    // Other paces a winning plan must also win at before it is taken: a frame time (0: the usual 1/60 s) and a
    // hand whose every change of input lands a few frames off (jitter > 0 picks the pattern). The game binary
    // plays the plan's script at each. None by default.
    struct Pace {
        double dt = 0;
        int jitter = 0;
    };
    virtual std::vector<Pace> Paces() const { return {}; }
    // Whether the game draws the level from its random source (then it is proven on many seeds: the share of
    // seeds a shortest plan is found for, and the fewest actions over them).
    virtual bool RandomLevel() const { return false; }
};

// Models by the registered type name of the game component ("SpitChainGame.Game").
using ModelFactory = std::function<std::unique_ptr<InputModel>()>;
bool RegisterModel(const std::string& gameType, ModelFactory factory);
// Null when no model is registered for the type (or its factory is empty).
std::unique_ptr<InputModel> MakeModel(const std::string& gameType);
// The factory registered for the type (empty when none), so a test can put it back after replacing it.
ModelFactory RegisteredFactory(const std::string& gameType);
std::vector<std::string> ModelNames();

}  // namespace LevelSolver
