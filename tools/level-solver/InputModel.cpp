/*
 * Keeps a table from game type to model factory, which games fill by registering and the solver
 * queries by name; an unknown type gives null.
 */
#include "tools/level-solver/InputModel.h"

#include <map>

namespace LevelSolver {
namespace {
// Built on first use, so a registration made during static initialisation finds the table whatever
// the order of the source files.
std::map<std::string, ModelFactory>& Models() {
    static std::map<std::string, ModelFactory> models;
    return models;
}
}  // namespace

bool RegisterModel(const std::string& gameType, ModelFactory factory) {
    Models()[gameType] = std::move(factory);
    return true;
}

std::unique_ptr<InputModel> MakeModel(const std::string& gameType) {
    auto it = Models().find(gameType);
    return it == Models().end() ? nullptr : it->second();
}

std::vector<std::string> ModelNames() {
    std::vector<std::string> names;
    for (auto& [name, factory] : Models()) names.push_back(name);
    return names;
}

}  // namespace LevelSolver
