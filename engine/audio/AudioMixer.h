#pragma once
// The mixer asset: a tree of groups (buses) with volumes in decibels, some of them exposed as named
// parameters that code sets at run time ("MusicVolume" = -20). assets/Audio/Mixer.json describes the game's
// mixer:
//
//   {"groups": [
//       {"name": "Master", "exposed": "MasterVolume"},
//       {"name": "Music", "parent": "Master", "exposed": "MusicVolume", "stream": true},
//       {"name": "SFX", "parent": "Master", "exposed": "SFXVolume", "volume": -3}]}
//
// Groups come parents first; "volume" is the default in dB (0 when left out); "stream" routes the group's
// sources to the device's music stream. Without the file the built-in mixer is used: Master > Music, SFX,
// Ambience.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioMixerGroup.h"

namespace engine {

class AudioMixer {
public:
    static constexpr float kSilentDb = -80.0f;  // at or below: no sound at all
    static constexpr float kMaxDb = 20.0f;      // a group never amplifies more than this

    // assets/<path>.json (the extension may be left out), shared until World::Reset; null with an error line.
    static std::shared_ptr<AudioMixer> Load(std::string_view path);
    // The game's mixer: assets/Audio/Mixer.json, or the built-in one when that file is missing or broken.
    static std::shared_ptr<AudioMixer> Default();
    static std::shared_ptr<AudioMixer> BuiltIn();
    // Parses the format above; null when it has errors (each logged with source).
    static std::shared_ptr<AudioMixer> FromJson(std::string_view json, std::string_view source);
    static void ClearCache();

    // 10^(dB/20); 0 at or below -80 dB; dB above +20 count as +20.
    static float DecibelsToGain(float dB);

    // Exposed parameters. SetFloat clamps to -80..+20 dB; false (with a warning) for an unknown name or a
    // value that is not a number. ClearFloat returns the parameter to the asset's default.
    bool SetFloat(std::string_view name, float dB);
    bool GetFloat(std::string_view name, float& dB) const;
    bool ClearFloat(std::string_view name);
    std::vector<std::string> exposedParameters() const;

    const std::string& name() const { return name_; }
    const std::string& path() const { return path_; }  // as given to Load; empty for built-in/parsed mixers
    AudioMixerGroup& master() const { return *groups_.front(); }
    // The group of that name; the pointer keeps the mixer alive. Null when there is none.
    std::shared_ptr<AudioMixerGroup> FindGroup(std::string_view name);
    const std::vector<std::unique_ptr<AudioMixerGroup>>& groups() const { return groups_; }

private:
    AudioMixer() = default;
    AudioMixerGroup* Exposed(std::string_view name) const;

    struct Parameter {
        std::string name;
        AudioMixerGroup* group;
    };
    std::string name_;
    std::string path_;
    std::vector<std::unique_ptr<AudioMixerGroup>> groups_;
    std::vector<Parameter> parameters_;
    std::weak_ptr<AudioMixer> self_;
};

}  // namespace engine
