#include "engine/core/Preferences.h"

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

void Save() {
    Store& s = store();
    std::string error = FileSystem::WriteAtomic(s.path, s.values.dump(1));
    // A failing store is an error that reaches the caller.
    if (!error.empty()) throw std::runtime_error("Preferences: " + error);
}

const json* Entry(std::string_view key, const char* kind) {
    Store& s = loaded();
    auto it = s.values.find(std::string(key));
    if (it == s.values.end() || !it->is_object() || !it->contains(kind)) return nullptr;
    return &(*it)[kind];
}

}  // namespace

bool Preferences::HasKey(std::string_view key) {
    return loaded().values.contains(std::string(key));
}

void Preferences::DeleteKey(std::string_view key) {
    if (loaded().values.erase(std::string(key))) Save();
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
    loaded().values[std::string(key)] = {{"i", value}};
    Save();
}

void Preferences::SetFloat(std::string_view key, float value) {
    loaded().values[std::string(key)] = {{"f", static_cast<double>(value)}};
    Save();
}

void Preferences::SetString(std::string_view key, std::string_view value) {
    loaded().values[std::string(key)] = {{"s", std::string(value)}};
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
