#pragma once
// The engine's log: three levels, written to the installed sinks (standard output by default). Tests install
// a capturing sink to assert on lines.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Write(LogLevel level, std::string_view line);
    static void Info(std::string_view line) { Write(LogLevel::Info, line); }
    static void Warning(std::string_view line) { Write(LogLevel::Warning, line); }
    static void Error(std::string_view line) { Write(LogLevel::Error, line); }

    // Returns a token for RemoveSink. The standard output sink is installed at start.
    static int AddSink(Sink sink);
    static void RemoveSink(int token);
    static void SetStdoutEnabled(bool enabled);
};

// Captures log lines for the lifetime of the object (tests and the developer console use it).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    struct Line {
        LogLevel level;
        std::string text;
    };
    const std::vector<Line>& Lines() const { return lines_; }
    size_t Count(LogLevel level) const;
    bool Contains(std::string_view fragment) const;
    void Clear() { lines_.clear(); }

private:
    std::vector<Line> lines_;
    int token_;
};

}  // namespace engine
