#pragma once
// The key-value preference store: typed int, float and text values in one JSON file of the persistent-data
// folder, written whole (temp file + rename) on every change. A damaged file reads as empty, with an error
// line. Keys and texts that are not valid UTF-8 are stored with U+FFFD in place of each bad sequence (and a
// warning line), so one bad value never stops the store.
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Preferences {
public:
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    static int GetInt(std::string_view key, int defaultValue = 0);
    static float GetFloat(std::string_view key, float defaultValue = 0);
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");
    static void SetInt(std::string_view key, int value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);

    // The backing file; defaults to <persistent-data>/prefs.json. Changing it drops the loaded values.
    static void SetFile(std::string path);
    static const std::string& file();
    static void Reload();
};

}  // namespace engine
