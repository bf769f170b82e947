#pragma once
// Typed access to the engine's preference store that refuses empty keys: a write with one is skipped with an
// error line, a read with one answers the default without touching the store.
#include <string>
#include <string_view>

namespace Nubrisk {

class OfflineData {
public:
    static bool ContainsKey(std::string_view key);
    static void ClearKey(std::string_view key);

    static float GetFloat(std::string_view key, float defaultValue = 0);
    static void SetFloat(std::string_view key, float value = 0);
    static int GetInt(std::string_view key, int defaultValue = 0);
    static void SetInt(std::string_view key, int value = 0);
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");
    static void SetString(std::string_view key, std::string_view value = "");
    // Stored as the integer 1 or 0; only 1 reads as true.
    static bool GetBool(std::string_view key, bool defaultValue = false);
    static void SetBool(std::string_view key, bool value = false);
};

}  // namespace Nubrisk
