/*
 * Preferences are read and written straight through to the engine, with nothing cached here. A
 * getter given an empty key answers silently, while a setter first asks Refused, which writes the
 * error line. Booleans share the integer entries, so SetBool and SetInt on one key overwrite each
 * other.
 */
#include "sdk/OfflineData.h"

#include "engine/core/Preferences.h"
#include "sdk/Logger.h"

namespace Nubrisk {
namespace {

// True tells the calling setter to return without writing; `operation` only names that setter in
// the log.
bool Refused(std::string_view key, std::string_view operation) {
    if (!key.empty()) return false;
    Logger::Error("NubriskOfflineData - " + std::string(operation) + ": Key can't null");
    return true;
}

}  // namespace

bool OfflineData::ContainsKey(std::string_view key) {
    return engine::Preferences::HasKey(key);
}

void OfflineData::ClearKey(std::string_view key) {
    engine::Preferences::DeleteKey(key);
}

float OfflineData::GetFloat(std::string_view key, float defaultValue) {
    if (key.empty()) return defaultValue;
    return engine::Preferences::GetFloat(key, defaultValue);
}

void OfflineData::SetFloat(std::string_view key, float value) {
    if (Refused(key, "SetFloat")) return;
    engine::Preferences::SetFloat(key, value);
}

int OfflineData::GetInt(std::string_view key, int defaultValue) {
    if (key.empty()) return defaultValue;
    return engine::Preferences::GetInt(key, defaultValue);
}

void OfflineData::SetInt(std::string_view key, int value) {
    if (Refused(key, "SetInt")) return;
    engine::Preferences::SetInt(key, value);
}

std::string OfflineData::GetString(std::string_view key, std::string_view defaultValue) {
    if (key.empty()) return std::string(defaultValue);
    return engine::Preferences::GetString(key, defaultValue);
}

void OfflineData::SetString(std::string_view key, std::string_view value) {
    if (Refused(key, "SetString")) return;
    engine::Preferences::SetString(key, value);
}

bool OfflineData::GetBool(std::string_view key, bool defaultValue) {
    if (key.empty()) return defaultValue;
    // The default is turned into 1 or 0 as well, so it survives the comparison when the store
    // hands it back. A key that holds 2, written through SetInt, reads as false.
    return engine::Preferences::GetInt(key, defaultValue ? 1 : 0) == 1;
}

void OfflineData::SetBool(std::string_view key, bool value) {
    if (Refused(key, "SetBool")) return;
    engine::Preferences::SetInt(key, value ? 1 : 0);
}

}  // namespace Nubrisk
