/*
 * Builds each log line from tag, optional user id and message, then passes it to the engine's log.
 */
#include "sdk/Logger.h"

#include "engine/core/Log.h"

namespace Nubrisk {
namespace {

std::function<std::string()>& userIdSource() {
    static std::function<std::string()> source;
    return source;
}

}  // namespace

void Logger::SetUserIdSource(std::function<std::string()> source) {
    userIdSource() = std::move(source);
}

std::string Logger::Format(std::string_view mess, std::string_view tag) {
    std::string line(tag);
    // The source runs for each formatted line, so it must not log through Logger itself, or it
    // would call itself without end.
    if (auto& source = userIdSource()) {
        std::string uid = source();
        if (!uid.empty()) line += "[" + uid + "]";
    }
    line += mess;
    return line;
}

void Logger::Info(std::string_view mess, std::string_view tag, const engine::Object*) {
    // With debugging off the line is not even formatted, so the user id source is not called.
    if constexpr (_isDebug) engine::Log::Info(Format(mess, tag));
}

void Logger::Important(std::string_view mess, std::string_view tag, const engine::Object*) {
    engine::Log::Info(Format(mess, tag));
}

void Logger::Warning(std::string_view mess, std::string_view tag, const engine::Object*) {
    if constexpr (_isDebug) engine::Log::Warning(Format(mess, tag));
}

void Logger::Error(std::string_view message, std::string_view tag, const engine::Object*) {
    engine::Log::Error(Format(message, tag));
}

}  // namespace Nubrisk
