/*
 * Builds mixers from JSON and keeps the volumes that code changes at run time. Load and Default
 * read a file and pass its text to FromJson, which checks each group while adding it to the tree
 * and gives up on the first error. Parameters are names that point at groups, so setting one
 * writes straight into the group's volume, and gains worked out later from that group use the new
 * value. Loaded mixers are shared through a cache, with the default mixer held beside it;
 * ClearCache drops both.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "engine/audio/Audio.h"
#include "engine/core/Application.h"
#include "engine/core/FileSystem.h"
#include "engine/core/Log.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kDefaultPath = "Audio/Mixer";

std::unordered_map<std::string, std::shared_ptr<AudioMixer>>& cache() {
    static std::unordered_map<std::string, std::shared_ptr<AudioMixer>> c;
    return c;
}

// Held apart from cache() because the built-in mixer has no path and is not stored there.
std::shared_ptr<AudioMixer>& defaultMixer() {
    static std::shared_ptr<AudioMixer> m;
    return m;
}

// Has to keep passing FromJson's checks: BuiltIn uses the result without a null test.
constexpr std::string_view kBuiltIn = R"({"groups": [
    {"name": "Master", "exposed": "MasterVolume"},
    {"name": "Music", "parent": "Master", "exposed": "MusicVolume", "stream": true},
    {"name": "SFX", "parent": "Master", "exposed": "SFXVolume"},
    {"name": "Ambience", "parent": "Master", "exposed": "AmbienceVolume"}]})";

// Callers test for finite values first, since clamp would let NaN through.
float ClampDb(float dB) {
    return std::clamp(dB, AudioMixer::kSilentDb, AudioMixer::kMaxDb);
}

}  // namespace

// 0 dB gives 1, -20 dB gives 0.1 and +20 dB gives 10. At -80 dB the formula would still give
// 0.0001, so silence is a case of its own.
float AudioMixer::DecibelsToGain(float dB) {
    if (!(dB > kSilentDb)) return 0.0f;  // NaN reads as silent too
    return std::pow(10.0f, std::min(dB, kMaxDb) / 20.0f);
}

std::shared_ptr<AudioMixer> AudioMixer::FromJson(std::string_view text, std::string_view source) {
    const std::string where(source);
    // Logs the message and returns null; the half-built mixer is freed on the way out.
    auto fail = [&](const std::string& message) {
        Log::Error("AudioMixer " + where + ": " + message);
        return std::shared_ptr<AudioMixer>();
    };
    // The false turns off exceptions, so bad text comes back as a discarded value.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) return fail("not valid JSON");
    if (!j.is_object() || !j.contains("groups") || !j["groups"].is_array() || j["groups"].empty())
        return fail("expected {\"groups\": [...]} with at least one group");

    auto mixer = std::shared_ptr<AudioMixer>(new AudioMixer());
    // Weak, because a mixer that owned itself would never be freed. FindGroup locks it to hand out
    // owning pointers.
    mixer->self_ = mixer;
    mixer->name_ = fs::path(where).stem().string();
    for (const auto& g : j["groups"]) {
        if (!g.is_object() || !g.contains("name") || !g["name"].is_string() ||
            g["name"].get<std::string>().empty())
            return fail("every group needs a \"name\"");
        std::string name = g["name"].get<std::string>();
        if (std::any_of(mixer->groups_.begin(), mixer->groups_.end(),
                        [&](const auto& other) { return other->name_ == name; }))
            return fail("group \"" + name + "\" is declared twice");
        auto group = std::make_unique<AudioMixerGroup>();
        group->name_ = name;
        group->mixer_ = mixer.get();
        // The first group cannot name a parent, as nothing is declared yet, and each later one
        // must. So groups_.front() is the single root that master() returns.
        if (g.contains("parent")) {
            if (!g["parent"].is_string())
                return fail("group \"" + name + "\": \"parent\" must be a group name");
            std::string parent = g["parent"].get<std::string>();
            // Only groups already added are searched, so a group cannot be its own ancestor and
            // walks up the parents come to an end.
            auto it = std::find_if(mixer->groups_.begin(), mixer->groups_.end(),
                                   [&](const auto& other) { return other->name_ == parent; });
            if (it == mixer->groups_.end())
                return fail("group \"" + name + "\": parent \"" + parent + "\" is not declared before it");
            // A plain pointer is enough: groups live on the heap, so their addresses hold while
            // the vector grows, and they die together with the mixer.
            group->parent_ = it->get();
        } else if (!mixer->groups_.empty()) {
            return fail("group \"" + name + "\" needs a \"parent\" (only the first group is the root)");
        }
        if (g.contains("volume")) {
            if (!g["volume"].is_number() || !std::isfinite(g["volume"].get<double>()))
                return fail("group \"" + name + "\": \"volume\" must be a number of decibels");
            // A volume of -100 is stored as -80 rather than refused.
            group->defaultDb_ = ClampDb(g["volume"].get<float>());
        }
        group->volumeDb_ = group->defaultDb_;
        if (g.contains("stream")) {
            if (!g["stream"].is_boolean())
                return fail("group \"" + name + "\": \"stream\" must be true or false");
            group->streamed_ = g["stream"].get<bool>();
        }
        if (g.contains("exposed")) {
            if (!g["exposed"].is_string() || g["exposed"].get<std::string>().empty())
                return fail("group \"" + name + "\": \"exposed\" must be a parameter name");
            std::string parameter = g["exposed"].get<std::string>();
            // Lookups stop at the first match, so a second group under the same name could not be
            // reached.
            if (mixer->Exposed(parameter)) return fail("parameter \"" + parameter + "\" is exposed twice");
            // Taken before the move below, which leaves group empty but does not change the
            // address.
            mixer->parameters_.push_back({parameter, group.get()});
        }
        mixer->groups_.push_back(std::move(group));
    }
    return mixer;
}

std::shared_ptr<AudioMixer> AudioMixer::BuiltIn() {
    auto mixer = FromJson(kBuiltIn, "built-in");
    // FromJson names a mixer after its source, which would be "built-in" here.
    mixer->name_ = "Mixer";
    return mixer;
}

std::shared_ptr<AudioMixer> AudioMixer::Load(std::string_view pathView) {
    Audio::Attach();  // so World::Reset drops the cache
    std::string path(pathView);
    if (auto it = cache().find(path); it != cache().end()) return it->second;
    fs::path file = fs::path(path).is_absolute() ? fs::path(path) : fs::path(Application::dataPath()) / path;
    // "Audio/Mixer" becomes "Audio/Mixer.json", while a path with an extension is used as it is.
    if (!file.has_extension()) file += ".json";
    std::string error;
    auto text = FileSystem::ReadText(file.string(), &error);
    if (!text) {
        Log::Error("AudioMixer: cannot load \"" + path + "\": " + error);
        return nullptr;
    }
    auto mixer = FromJson(*text, file.string());
    // FromJson has already logged the reason.
    if (!mixer) return nullptr;
    mixer->path_ = path;
    cache()[path] = mixer;
    return mixer;
}

std::shared_ptr<AudioMixer> AudioMixer::Default() {
    Audio::Attach();
    // A reference, so the assignments below store the choice. It then stays until ClearCache, even
    // if the file appears later.
    auto& mixer = defaultMixer();
    if (mixer) return mixer;
    fs::path file = fs::path(Application::dataPath()) / (std::string(kDefaultPath) + ".json");
    if (FileSystem::Exists(file.string())) mixer = Load(kDefaultPath);
    if (!mixer) {
        // A missing file is a normal case and stays quiet; this line is for a file that exists but
        // did not load.
        if (FileSystem::Exists(file.string())) Log::Error("AudioMixer: using the built-in mixer instead");
        mixer = BuiltIn();
    }
    return mixer;
}

void AudioMixer::ClearCache() {
    cache().clear();
    defaultMixer().reset();
}

AudioMixerGroup* AudioMixer::Exposed(std::string_view name) const {
    for (const auto& p : parameters_)
        if (p.name == name) return p.group;
    return nullptr;
}

// The value is stored clamped, so after setting 30, GetFloat gives 20.
bool AudioMixer::SetFloat(std::string_view name, float dB) {
    AudioMixerGroup* group = Exposed(name);
    if (!group) {
        Log::Warning("AudioMixer " + name_ + ": no exposed parameter \"" + std::string(name) + "\"");
        return false;
    }
    if (!std::isfinite(dB)) {
        Log::Warning("AudioMixer " + name_ + ": \"" + std::string(name) +
                     "\" ignores a value that is not a number");
        return false;
    }
    group->volumeDb_ = ClampDb(dB);
    return true;
}

// dB is left untouched when the name is unknown.
bool AudioMixer::GetFloat(std::string_view name, float& dB) const {
    const AudioMixerGroup* group = Exposed(name);
    if (!group) return false;
    dB = group->volumeDb_;
    return true;
}

bool AudioMixer::ClearFloat(std::string_view name) {
    AudioMixerGroup* group = Exposed(name);
    if (!group) return false;
    group->volumeDb_ = group->defaultDb_;
    return true;
}

std::vector<std::string> AudioMixer::exposedParameters() const {
    std::vector<std::string> names;
    for (const auto& p : parameters_) names.push_back(p.name);
    return names;
}

// The returned pointer shares ownership of the mixer but points at the group, so holding a group
// also keeps its parents alive.
std::shared_ptr<AudioMixerGroup> AudioMixer::FindGroup(std::string_view name) {
    auto self = self_.lock();
    for (const auto& g : groups_)
        if (g->name_ == name) return std::shared_ptr<AudioMixerGroup>(self, g.get());
    return nullptr;
}

}  // namespace engine
