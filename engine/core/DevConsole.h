#pragma once
// The developer console: named commands with argument-count limits and help texts. It checks the counts
// itself and hands the words over readable as text, integer or float. Lines reach it from the window's
// console box or from a headless script.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

class CommandArg {
public:
    explicit CommandArg(std::string word) : word_(std::move(word)) {}
    const std::string& String() const { return word_; }
    int Int() const;      // 0 when the word is not an integer (logged by the console)
    float Float() const;  // 0 when the word is not a number
    bool IsInt() const;
    bool IsFloat() const;

private:
    std::string word_;
};

class DevConsole : public Component {
public:
    using Handler = std::function<void(const std::vector<CommandArg>&)>;
    struct Command {
        std::string name;
        int minArgs = 0;
        int maxArgs = 0;
        std::string help;
        Handler handler;
    };

    bool showButtons = false;
    bool alignRight = false;
    bool open = false;
    bool small = false;

    void Awake() override;
    // Replaces a command of the same name.
    void RegisterCommand(std::string name, int minArgs, int maxArgs, std::string help, Handler handler);
    bool HasCommand(std::string_view name) const;
    const std::map<std::string, Command, std::less<>>& commands() const { return commands_; }
    // Runs one line; false (with a log line saying why) when it names no command or the count is wrong.
    bool Execute(std::string_view line);
    void Print(std::string_view text);
    void SetState(bool isOpen, bool isSmall);
    const std::vector<std::string>& log() const { return log_; }

    static DevConsole* Active();  // the console of the running game, if any

private:
    std::map<std::string, Command, std::less<>> commands_;
    std::vector<std::string> log_;
};

// The words of a console line, by the rules of engine/core/QuotedWords.h.
std::vector<std::string> SplitWords(std::string_view line);

}  // namespace engine
