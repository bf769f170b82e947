/*
 * Turns a typed line into a call of a registered handler. Execute splits the line into words,
 * looks up the first one in commands_, checks the number of the others and passes them on as
 * CommandArg values, which are parsed as numbers only on request. Print keeps its text in log_ and
 * repeats it in the engine log.
 */
#include "engine/core/DevConsole.h"

#include <charconv>
#include <cstdlib>

#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Query.h"
#include "engine/core/QuotedWords.h"

namespace engine {

ZP_COMPONENT(DevConsole, "DevConsole") {
    type.Field("showButtons", &DevConsole::showButtons);
    type.Field("alignRight", &DevConsole::alignRight);
}

// The whole word must be used up: for "12abc" parsing succeeds with 12 but p stops at the a, so
// the answer is false. A value outside the int range sets ec and fails too.
bool CommandArg::IsInt() const {
    int v;
    auto [p, ec] = std::from_chars(word_.data(), word_.data() + word_.size(), v);
    return ec == std::errc() && p == word_.data() + word_.size();
}

bool CommandArg::IsFloat() const {
    float v;
    auto [p, ec] = std::from_chars(word_.data(), word_.data() + word_.size(), v);
    return ec == std::errc() && p == word_.data() + word_.size();
}

// A leading number is enough, so "12abc" gives 12; when parsing fails, from_chars leaves v alone
// and the initial 0 is returned.
int CommandArg::Int() const {
    int v = 0;
    std::from_chars(word_.data(), word_.data() + word_.size(), v);
    return v;
}

float CommandArg::Float() const {
    float v = 0;
    std::from_chars(word_.data(), word_.data() + word_.size(), v);
    return v;
}

std::vector<std::string> SplitWords(std::string_view line) {
    // An unterminated quote takes the rest of the line: a typed line is still worth running.
    return SplitQuotedWords(line).words;
}

void DevConsole::Awake() {
    RegisterCommand("help", 0, 1, "List the commands", [this](const std::vector<CommandArg>& args) {
        for (auto& [name, c] : commands_)
            if (args.empty() || args[0].String() == name)
                Print(name + " (" + std::to_string(c.minArgs) + "-" + std::to_string(c.maxArgs) +
                      "): " + c.help);
    });
}

void DevConsole::RegisterCommand(std::string name, int minArgs, int maxArgs, std::string help,
                                 Handler handler) {
    // name is copied here, not moved, because the next line still needs it as the key.
    Command c{name, minArgs, maxArgs, std::move(help), std::move(handler)};
    commands_[name] = std::move(c);
}

bool DevConsole::HasCommand(std::string_view name) const {
    return commands_.find(name) != commands_.end();
}

bool DevConsole::Execute(std::string_view line) {
    auto words = SplitWords(line);
    if (words.empty()) return false;
    Print("> " + std::string(line));
    auto it = commands_.find(words[0]);
    if (it == commands_.end()) {
        Print("Unknown command: " + words[0]);
        return false;
    }
    const Command& c = it->second;
    // The command's own name is not counted: "help jump" has two words and a count of 1, within
    // help's 0 to 1.
    int count = static_cast<int>(words.size()) - 1;
    if (count < c.minArgs || count > c.maxArgs) {
        Print(c.name + " takes " + std::to_string(c.minArgs) + " to " + std::to_string(c.maxArgs) +
              " arguments, got " + std::to_string(count));
        return false;
    }
    std::vector<CommandArg> args;
    for (size_t i = 1; i < words.size(); ++i) args.emplace_back(words[i]);
    Handler handler = c.handler;  // the command may replace itself
    handler(args);
    return true;
}

void DevConsole::Print(std::string_view text) {
    log_.emplace_back(text);
    Log::Info("[Console] " + std::string(text));
}

void DevConsole::SetState(bool isOpen, bool isSmall) {
    open = isOpen;
    small = isSmall;
}

DevConsole* DevConsole::Active() {
    return FindObjectOfType<DevConsole>();
}

}  // namespace engine
