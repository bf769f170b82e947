/*
 * Sends each log line to standard output, when that is enabled, and then to the registered sinks
 * in the order they were added. LogCapture is one such sink: it registers itself on construction,
 * stores copies of the lines and unregisters on destruction.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <map>

namespace engine {
namespace {

struct Sinks {
    std::map<int, Log::Sink> sinks;
    int next = 1;
    bool stdoutEnabled = true;
};

Sinks& sinks() {
    static Sinks s;
    return s;
}

// Each prefix must be exactly two characters long, since Write outputs a fixed count of 2.
const char* Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Warning:
            return "W ";
        case LogLevel::Error:
            return "E ";
        default:
            return "I ";
    }
}

}  // namespace

void Log::Write(LogLevel level, std::string_view line) {
    Sinks& s = sinks();
    if (s.stdoutEnabled) {
        std::fwrite(Prefix(level), 1, 2, stdout);
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    // Copy: a sink may remove itself while writing.
    auto copy = s.sinks;
    // A sink added during this loop misses the current line, and one removed by an earlier sink
    // still receives it.
    for (auto& [token, sink] : copy) sink(level, line);
}

int Log::AddSink(Sink sink) {
    Sinks& s = sinks();
    int token = s.next++;
    s.sinks.emplace(token, std::move(sink));
    return token;
}

void Log::RemoveSink(int token) {
    sinks().sinks.erase(token);
}
void Log::SetStdoutEnabled(bool enabled) {
    sinks().stdoutEnabled = enabled;
}

LogCapture::LogCapture() {
    // The sink captures this, so the object must stay at its address until the destructor removes
    // the sink.
    token_ = Log::AddSink([this](LogLevel level, std::string_view text) {
        lines_.push_back({level, std::string(text)});
    });
}

LogCapture::~LogCapture() {
    Log::RemoveSink(token_);
}

size_t LogCapture::Count(LogLevel level) const {
    size_t n = 0;
    for (auto& l : lines_) n += l.level == level;
    return n;
}

bool LogCapture::Contains(std::string_view fragment) const {
    for (auto& l : lines_)
        if (l.text.find(fragment) != std::string::npos) return true;
    return false;
}

}  // namespace engine
