#pragma once
// Tagged log lines of the maker's SDK. Important and Error always write; Info and Warning only in a debug
// build of the SDK. Once the device has a user id, every line carries it after the tag: "[Tag][uid]message".
#include <functional>
#include <string>
#include <string_view>

#ifndef NUBRISK_DEBUG_LOG
#define NUBRISK_DEBUG_LOG false
#endif

namespace engine {
class Object;
}

namespace Nubrisk {

class Logger {
public:
    static constexpr std::string_view TAG = "[Nubrisk]";
    static constexpr bool _isDebug = NUBRISK_DEBUG_LOG;

    // The engine's log keeps no link to objects: a context is accepted for the callers' sake and the line is
    // the same with or without one.
    static void Info(std::string_view mess, std::string_view tag = TAG,
                     const engine::Object* context = nullptr);
    static void Important(std::string_view mess, std::string_view tag = TAG,
                          const engine::Object* context = nullptr);
    static void Warning(std::string_view mess, std::string_view tag = TAG,
                        const engine::Object* context = nullptr);
    static void Error(std::string_view message, std::string_view tag = TAG,
                      const engine::Object* context = nullptr);

    // The device identity hands its user id over through this, so that the logger does not depend on it.
    // An empty source (the default) means no user id yet.
    static void SetUserIdSource(std::function<std::string()> source);

    // The line as written: tag, then "[uid]" when a user id is known, then the message.
    static std::string Format(std::string_view mess, std::string_view tag);
};

}  // namespace Nubrisk
