#include "engine/core/Preferences.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/FileSystem.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

using nlohmann::json;

struct Store {
    std::string path;
    json values = json::object();  // key -> {"i": n} | {"f": x} | {"s": "..."}
    bool loaded = false;
};

Store& store() {
    static Store s;
    return s;
}

Store& loaded() {
    Store& s = store();
    if (s.path.empty()) s.path = FileSystem::Join(Application::persistentDataPath(), "prefs.json");
    if (!s.loaded) {
        s.loaded = true;
        s.values = json::object();
        if (FileSystem::Exists(s.path)) {
            auto text = FileSystem::ReadText(s.path);
            json j = text ? json::parse(*text, nullptr, false) : json();
            if (j.is_object())
                s.values = std::move(j);
            else
                Log::Error("Preferences file " + s.path + " is damaged; starting with no preferences");
        }
    }
    return s;
}

// A preference file is JSON text, which must be valid UTF-8: an invalid sequence in one value would make every
// later write of the store fail. Keys and texts are repaired on the way in (each invalid sequence becomes
// U+FFFD, with a warning), so the value read back is the value on disk.
std::string ValidText(std::string_view text, std::string_view what) {
    bool ascii = true;
    for (char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) return std::string(text);
    // nlohmann's writer knows the UTF-8 rules; its replace mode does the repair, its reader undoes the quoting.
    std::string quoted = json(std::string(text)).dump(-1, ' ', false, json::error_handler_t::replace);
    std::string repaired = json::parse(quoted).get<std::string>();
    if (repaired != text)
        Log::Warning(
            fmt::format("Preferences: {} is not valid UTF-8; its invalid bytes became U+FFFD", what));
    return repaired;
}

void Save() {
    Store& s = store();
    // replace: even a value that slipped past ValidText cannot stop the store.
    std::string error =
        FileSystem::WriteAtomic(s.path, s.values.dump(1, ' ', false, json::error_handler_t::replace));
    // A failing store is an error that reaches the caller.
    if (!error.empty()) throw std::runtime_error("Preferences: " + error);
}

std::string Key(std::string_view key) {
    return ValidText(key, "a key");
}

const json* Entry(std::string_view key, const char* kind) {
    Store& s = loaded();
    auto it = s.values.find(Key(key));
    if (it == s.values.end() || !it->is_object() || !it->contains(kind)) return nullptr;
    return &(*it)[kind];
}

}  // namespace

bool Preferences::HasKey(std::string_view key) {
    return loaded().values.contains(Key(key));
}

void Preferences::DeleteKey(std::string_view key) {
    if (loaded().values.erase(Key(key))) Save();
}

void Preferences::DeleteAll() {
    loaded().values = json::object();
    Save();
}

int Preferences::GetInt(std::string_view key, int defaultValue) {
    const json* v = Entry(key, "i");
    return v && v->is_number_integer() ? v->get<int>() : defaultValue;
}

float Preferences::GetFloat(std::string_view key, float defaultValue) {
    const json* v = Entry(key, "f");
    return v && v->is_number() ? v->get<float>() : defaultValue;
}

std::string Preferences::GetString(std::string_view key, std::string_view defaultValue) {
    const json* v = Entry(key, "s");
    return v && v->is_string() ? v->get<std::string>() : std::string(defaultValue);
}

void Preferences::SetInt(std::string_view key, int value) {
    loaded().values[Key(key)] = {{"i", value}};
    Save();
}

void Preferences::SetFloat(std::string_view key, float value) {
    loaded().values[Key(key)] = {{"f", static_cast<double>(value)}};
    Save();
}

void Preferences::SetString(std::string_view key, std::string_view value) {
    std::string k = Key(key);
    loaded().values[k] = {{"s", ValidText(value, fmt::format("the value of {}", k))}};
    Save();
}

void Preferences::SetFile(std::string path) {
    Store& s = store();
    s.path = std::move(path);
    s.loaded = false;
}

const std::string& Preferences::file() {
    return loaded().path;
}

void Preferences::Reload() {
    store().loaded = false;
}

}  // namespace engine
