/*
 * Holds the registry that maps a game type to the factory of its input model, and the default
 * behaviour a model inherits unless it overrides it. The defaults work from the game's report and
 * from the model's own declared choices or ranges, so they need no knowledge of a particular game.
 */
#include "tools/level-solver/InputModel.h"

#include <cstdio>
#include <map>

#include "core/BaseGame.h"

namespace LevelSolver {
namespace {
// Built on first use, so models can register from static initialisers in any order of source
// files.
std::map<std::string, ModelFactory>& Models() {
    static std::map<std::string, ModelFactory> models;
    return models;
}
}  // namespace

double InputModel::StartOf(const Action&, int, double free, const BaseGame::PlayReport&) const {
    return free;
}

bool InputModel::CanAct(const BaseGame::BaseGame& game) const {
    const BaseGame::PlayReport r = game.Report();
    // A negative nextMoment means there is no moment to act at.
    return game.runState == BaseGame::BaseGame::RunState::RUNNING && !r.decided && r.nextMoment >= 0;
}

// Progress is passed on even while undecided, when the result stays Running.
Outcome InputModel::Judge(const BaseGame::PlayReport& report, double) {
    Outcome o;
    o.progress = report.progress;
    if (report.decided) o.result = report.won ? Result::Won : Result::Lost;
    return o;
}

std::vector<std::string> InputModel::LosingLines(double) const {
    return {};
}

std::string InputModel::WinningText(const std::string& level, int fewest, const std::string& plan) const {
    return "Wins " + level + " with " + std::to_string(fewest) + " action" + (fewest == 1 ? "" : "s") + ": " +
           plan + ".";
}

std::string InputModel::LosingText(const std::string& level) const {
    return "Does nothing in " + level + ": it stays unwon.";
}

// The values {1, 0.5} become "(1.00 0.50)".
std::string InputModel::Describe(const Action& action) const {
    std::string out;
    char buf[32];
    for (size_t i = 0; i < action.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%s%.2f", i ? " " : "", action[i]);
        out += buf;
    }
    return "(" + out + ")";
}

Action InputModel::RandomAction(std::mt19937_64& rng) const {
    // Both bounds are inclusive, hence size - 1; the empty check keeps that from wrapping around.
    if (const auto choices = Choices(); !choices.empty())
        return choices[std::uniform_int_distribution<size_t>(0, choices.size() - 1)(rng)];
    Action a;
    for (const ParamRange& p : ActionParams())
        a.push_back(std::uniform_real_distribution<float>(p.plausibleMin, p.plausibleMax)(rng));
    return a;
}

bool RegisterModel(const std::string& gameType, ModelFactory factory) {
    // Registering a type again replaces its factory.
    Models()[gameType] = std::move(factory);
    return true;
}

std::unique_ptr<InputModel> MakeModel(const std::string& gameType) {
    auto it = Models().find(gameType);
    // An empty factory is caught here because calling it would throw.
    return it == Models().end() || !it->second ? nullptr : it->second();
}

ModelFactory RegisteredFactory(const std::string& gameType) {
    auto it = Models().find(gameType);
    return it == Models().end() ? ModelFactory{} : it->second;
}

// The names come out sorted, as the map keeps its keys in order.
std::vector<std::string> ModelNames() {
    std::vector<std::string> names;
    for (auto& [name, factory] : Models()) names.push_back(name);
    return names;
}

}  // namespace LevelSolver
