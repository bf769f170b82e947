#pragma once
// What a mini-game shows the level solver: a few parameters per player action, how a sequence of actions
// becomes script lines (pointer events in window pixels), and how a run is going. The solver knows no game; a
// game plugs in by registering a model for its game type (see models/).
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace BaseGame {
class BaseGame;
}

namespace LevelSolver {

struct ParamRange {
    std::string name;
    float min = 0;
    float max = 1;
    // Plausible values for random tries (what a player might do), within min..max.
    float plausibleMin = 0;
    float plausibleMax = 1;
};

using Action = std::vector<float>;  // one value per ParamRange

enum class Result { Running, Won, Lost };

struct Outcome {
    Result result = Result::Running;
    float progress = 0;  // partial credit: higher is closer to a win
};

class InputModel {
public:
    virtual ~InputModel() = default;
    virtual std::vector<ParamRange> ActionParams() const = 0;
    // At most this many actions are searched.
    virtual int MaxActions() const = 0;
    // Game seconds, from the first moment the player can act, between the starts of two actions and after
    // the last one until the run is judged.
    virtual double ActionSpacing() const = 0;
    virtual double SettleTime() const = 0;
    // Script lines ("3.250 down 120 800") for the actions; the first starts at game time `start`.
    virtual std::vector<std::string> ToScript(const std::vector<Action>& actions, double start) const = 0;
    // True once the player can act (after any intro); the first action starts a little after.
    virtual bool CanAct(BaseGame::BaseGame& game) const = 0;
    // Reads from the running level what ToScript needs (the camera's mapping of the touch plane to pixels).
    virtual void Prepare(BaseGame::BaseGame& game) = 0;
    // A fresh try begins.
    virtual void Restart() = 0;
    // Called every frame of a try; `afterLast` is game time since the last action started
    // (negative while actions are still to come).
    virtual Outcome Observe(BaseGame::BaseGame& game, double afterLast) = 0;

    // The losing script's lines, from game time `start` (by default one weak shot), and what it does.
    virtual std::vector<std::string> LosingScript(double start) const {
        return ToScript({Action{10.0f, 0.12f}}, start);
    }
    virtual std::string LosingWords() const { return "with one weak shot, then idles"; }
    // What one action is called in a written script's comment ("shot", "route").
    virtual std::string ActionWord() const { return "shot"; }
    // Search prefixes are kept for another action only when their progress reaches this much.
    virtual float PrefixProgressToKeep() const { return 1.0f; }
};

// Models by the registered type name of the game component ("SpitChainGame.Game").
using ModelFactory = std::function<std::unique_ptr<InputModel>()>;
bool RegisterModel(const std::string& gameType, ModelFactory factory);
std::unique_ptr<InputModel> MakeModel(const std::string& gameType);
std::vector<std::string> ModelNames();

}  // namespace LevelSolver
