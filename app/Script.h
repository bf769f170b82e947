#pragma once
// Timed scripts for headless runs and demos. One command per line: `TIME COMMAND ARGS...`, TIME in seconds of
// game time since start; `#` starts a comment. Words follow engine/core/QuotedWords.h: double quotes keep
// blanks inside one word (`console goto "My Level" 3`), a backslash escapes a quote.
//   console WORDS...   a developer-console line (the console exists once debug mode is on)
//   debug              turns debug mode on, as the settings view's code does
//   down X Y | move X Y | up X Y    the first finger, window pixels from the top left
//   click NAME         presses the UI button of the entity with that name
//   screenshot FILE    writes a PNG of the frame
//   quit               ends the run (the app is paused first, as on every exit)
//   pause | resume     the application is paused (minimised) or resumed
//   blur | focus       the application loses or regains focus
//   push TITLE BODY    a push message arrives (quote a title or body with blanks)
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct ScriptLine {
    double time = 0;
    std::string command;
    std::vector<std::string> args;
    float x = 0, y = 0;  // down, move, up: the coordinates, checked when the script is read
    int lineNumber = 0;
};

struct ScriptParseResult {
    std::vector<ScriptLine> lines;  // sorted by time, file order kept for equal times
    std::string error;              // "script.txt:3: unknown command 'jump'"
};

ScriptParseResult ParseScript(const std::string& text, const std::string& sourceName);

// What the script's commands act on; the runner fills it.
struct ScriptHost {
    std::function<void(const std::string& line)> console;
    std::function<void()> debug;
    std::function<void(const std::string& name)> click;
    std::function<void(const std::string& file)> screenshot;
    std::function<void()> quit;
    std::function<void(const std::string& title, const std::string& body)> push;
    std::function<void()> win;
    // How many level games have begun so far in this run.
    std::function<int()> gamesBegun;
};

class ScriptPlayer {
public:
    ScriptPlayer(std::vector<ScriptLine> lines, ScriptHost host)
        : lines_(std::move(lines)), host_(std::move(host)) {}
    // Runs every line due at game time `now` (before the frame that reaches it).
    // frameTime: the fixed frame time, so that a late level begin moves the lines by whole frames.
    void RunUntil(double now, double frameTime = 0);
    bool finished() const { return next_ >= lines_.size(); }

private:
    void Run(const ScriptLine& line);
    void NoteBegins(double now);
    bool LevelBegun(const ScriptLine& line, double now, double frameTime);
    std::vector<ScriptLine> lines_;
    ScriptHost host_;
    size_t next_ = 0;
    double shift_ = 0;  // how much later (or earlier) than written the lines run, after a "begin"
    int beginsMatched_ = 0;
    std::vector<double> beginsSeenAt_;  // the moment each level game began
    double lastNow_ = 0;                // the time of the previous call: where the last frame reached
};
