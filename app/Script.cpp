#include "app/Script.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "app/Numbers.h"
#include "engine/core/AppLifecycle.h"
#include "engine/core/Backends.h"
#include "engine/core/DevConsole.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/QuotedWords.h"
#include "engine/core/Screen.h"

namespace {

// Both bounds are inclusive.
struct CommandShape {
    int minArgs;
    int maxArgs;  // -1: any
};

// ParseScript rejects a command that is not in this table, so a new branch in ScriptPlayer::Run
// also needs an entry here. The argument counts guard the fixed indexes used there, such as
// args[1] for "push".
const std::map<std::string, CommandShape>& Commands() {
    static const std::map<std::string, CommandShape> c = {
        {"console", {1, -1}}, {"debug", {0, 0}},      {"down", {2, 2}}, {"move", {2, 2}},  {"up", {2, 2}},
        {"click", {1, 1}},    {"screenshot", {1, 1}}, {"quit", {0, 0}}, {"pause", {0, 0}}, {"resume", {0, 0}},
        {"blur", {0, 0}},     {"focus", {0, 0}},      {"push", {2, 2}}, {"win", {0, 0}},   {"begin", {0, 0}},
    };
    return c;
}

// Far outside any window, yet small enough that nothing derived from a pixel overflows a float.
constexpr float kMaxPixel = 1e6f;

}  // namespace

ScriptParseResult ParseScript(const std::string& text, const std::string& sourceName) {
    ScriptParseResult result;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    // Captures the line counter by reference, so the message names the line being read. Lines
    // accepted so far are dropped, so a script with an error yields no commands at all.
    auto fail = [&](const std::string& why) {
        result.error = sourceName + ":" + std::to_string(number) + ": " + why;
        result.lines.clear();
        return result;
    };
    while (std::getline(in, raw)) {
        ++number;
        auto split = engine::SplitQuotedWords(raw, '#');
        if (!split.error.empty()) return fail(split.error);
        auto& words = split.words;
        // Blank and comment lines yield no words; they are skipped but still counted, which keeps
        // reported line numbers true to the file.
        if (words.empty()) continue;
        ScriptLine line;
        line.lineNumber = number;
        NumberParse time = ParseNumber(words[0], line.time);
        if (time == NumberParse::OutOfRange)
            return fail("'" + words[0] + "' is out of range for a time in seconds");
        if (time != NumberParse::Ok || line.time < 0)
            return fail("'" + words[0] + "' is not a time in seconds");
        if (words.size() < 2) return fail("a command must follow the time");
        line.command = words[1];
        auto it = Commands().find(line.command);
        if (it == Commands().end()) return fail("unknown command '" + line.command + "'");
        line.args.assign(words.begin() + 2, words.end());
        int n = static_cast<int>(line.args.size());
        // A maximum of -1 switches the upper check off, so "console" takes one word or more.
        if (n < it->second.minArgs || (it->second.maxArgs >= 0 && n > it->second.maxArgs))
            return fail("wrong number of arguments for '" + line.command + "'");
        if (line.command == "down" || line.command == "move" || line.command == "up") {
            // The table demands exactly two arguments for these commands, so both indexes exist
            // here.
            float* coordinates[] = {&line.x, &line.y};
            for (size_t i = 0; i < 2; ++i) {
                const std::string& a = line.args[i];
                NumberParse p = ParseNumber(a, *coordinates[i]);
                if (p == NumberParse::NotANumber) return fail("'" + a + "' is not a pixel coordinate");
                if (p == NumberParse::OutOfRange || std::abs(*coordinates[i]) > kMaxPixel)
                    return fail("'" + a + "' is out of range for a pixel coordinate");
            }
        }
        result.lines.push_back(std::move(line));
    }
    // A stable sort is needed: a "down" and an "up" written for the same time must keep their
    // order in the file.
    std::stable_sort(result.lines.begin(), result.lines.end(),
                     [](const ScriptLine& a, const ScriptLine& b) { return a.time < b.time; });
    return result;
}

void ScriptPlayer::RunUntil(double now, double frameTime) {
    NoteBegins(now);
    while (next_ < lines_.size() && lines_[next_].time + shift_ <= now + 1e-9) {
        const ScriptLine& line = lines_[next_];
        if (line.command == "begin" && !LevelBegun(line, now, frameTime)) return;
        Run(lines_[next_++]);
    }
}

void ScriptPlayer::NoteBegins(double now) {
    // A begin is seen in the call after the frame that ran it, and dated to where that frame reached (the
    // previous call's time), whether or not a "begin" line waits for it yet: a level that begins before its
    // line is due times the later lines from its own moment too.
    const int begun = host_.gamesBegun ? host_.gamesBegun() : 0;
    while (static_cast<int>(beginsSeenAt_.size()) < begun) beginsSeenAt_.push_back(lastNow_);
    lastNow_ = now;
}

bool ScriptPlayer::LevelBegun(const ScriptLine& line, double now, double frameTime) {
    const bool begun = beginsMatched_ < static_cast<int>(beginsSeenAt_.size());
    // Held until the game begins; then the later lines keep their spacing from the moment it began, earlier
    // or later than written.
    shift_ = (begun ? beginsSeenAt_[static_cast<size_t>(beginsMatched_)] : now) - line.time;
    // In whole frames: a "begin" written a little after the frame it waits for must not move the later lines
    // across frame boundaries, and neither must the clock's rounding (18 frames of a float 1/60 s end a little
    // past 0.3 s: that is no frame late).
    if (frameTime > 0) shift_ = std::ceil(shift_ / frameTime - 1e-3) * frameTime;
    if (!begun) return false;
    ++beginsMatched_;
    if (std::abs(shift_) > 1e-9)
        engine::Log::Info("script line " + std::to_string(line.lineNumber) + ": the level began " +
                          std::to_string(std::abs(shift_)) + " s " + (shift_ > 0 ? "later" : "earlier") +
                          " than written; later lines move with it");
    return true;
}

void ScriptPlayer::Run(const ScriptLine& line) {
    const std::string& c = line.command;
    auto call = [&](auto& fn, auto&&... args) {
        if (fn)
            fn(args...);
        else
            engine::Log::Warning("script line " + std::to_string(line.lineNumber) + ": '" + c +
                                 "' is not available in this build");
    };
    if (c == "console") {
        // Quoted again where needed, so the console splits the line back into exactly these words.
        call(host_.console, engine::JoinQuotedWords(line.args));
    } else if (c == "debug") {
        call(host_.debug);
    } else if (c == "down" || c == "move" || c == "up") {
        engine::PointerEvent e;
        e.pointerId = 0;
        // Scripts speak in the phone's logical pixels; the screen may be any size of that shape.
        e.windowPosition = {
            line.x * static_cast<float>(engine::Screen::width()) / engine::Backends::windowWidth,
            line.y * static_cast<float>(engine::Screen::height()) / engine::Backends::windowHeight};
        e.type = c == "down"   ? engine::PointerEvent::Type::Down
                 : c == "move" ? engine::PointerEvent::Type::Move
                               : engine::PointerEvent::Type::Up;
        engine::Input::Queue(e);
    } else if (c == "click") {
        call(host_.click, line.args[0]);
    } else if (c == "screenshot") {
        call(host_.screenshot, line.args[0]);
    } else if (c == "quit") {
        call(host_.quit);
    } else if (c == "pause" || c == "resume") {
        engine::AppLifecycle::SetPaused(c == "pause");
    } else if (c == "push") {
        call(host_.push, line.args[0], line.args[1]);
    } else if (c == "win") {
        call(host_.win);
    } else if (c == "begin") {
        // Matched in RunUntil.
    } else if (c == "blur" || c == "focus") {
        engine::AppLifecycle::SetFocused(c == "focus");
    }
}
