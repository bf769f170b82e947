#pragma once
// Lets data files name audio assets (include in the .cpp that declares such a field):
//   "clip": "Audio/SFX/UiAccept.wav"                     a clip by path under assets/ (null: none)
//   "mixer": "Audio/Mixer"                               a mixer asset
//   "outputAudioMixerGroup": "SFX"                       a group of the game's mixer
//   (assets/Audio/Mixer.json) "outputAudioMixerGroup": "Audio/OtherMixer:SFX"      a group of another mixer
// A name that cannot be resolved is a load error (logged) and leaves the field null.
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Fields.h"

namespace engine {

template <>
struct FieldCodec<std::shared_ptr<AudioClip>> {
    static void Read(const nlohmann::json& j, std::shared_ptr<AudioClip>& out, LoadContext& ctx) {
        out = nullptr;
        if (j.is_null()) return;
        if (!j.is_string()) return ctx.Error("expected the path of an audio clip");
        out = AudioClip::Load(j.get<std::string>());
        if (!out) ctx.Error("audio clip \"" + j.get<std::string>() + "\" could not be loaded");
    }
    static void Copy(const std::shared_ptr<AudioClip>& s, std::shared_ptr<AudioClip>& d, CloneContext&) {
        d = s;
    }
    static void Write(const std::shared_ptr<AudioClip>& v, nlohmann::json& j) {
        if (v)
            j = v->path().empty() ? v->name() : v->path();
        else
            j = nullptr;
    }
};

template <>
struct FieldCodec<std::shared_ptr<AudioMixer>> {
    static void Read(const nlohmann::json& j, std::shared_ptr<AudioMixer>& out, LoadContext& ctx) {
        out = nullptr;
        if (j.is_null()) return;
        if (!j.is_string()) return ctx.Error("expected the path of an audio mixer");
        out = AudioMixer::Load(j.get<std::string>());
        if (!out) ctx.Error("audio mixer \"" + j.get<std::string>() + "\" could not be loaded");
    }
    static void Copy(const std::shared_ptr<AudioMixer>& s, std::shared_ptr<AudioMixer>& d, CloneContext&) {
        d = s;
    }
    static void Write(const std::shared_ptr<AudioMixer>& v, nlohmann::json& j) {
        if (v)
            j = v->path().empty() ? v->name() : v->path();
        else
            j = nullptr;
    }
};

template <>
struct FieldCodec<std::shared_ptr<AudioMixerGroup>> {
    static void Read(const nlohmann::json& j, std::shared_ptr<AudioMixerGroup>& out, LoadContext& ctx) {
        out = nullptr;
        if (j.is_null()) return;
        if (!j.is_string()) return ctx.Error("expected an audio mixer group name");
        const std::string text = j.get<std::string>();
        const size_t colon = text.rfind(':');
        auto mixer =
            colon == std::string::npos ? AudioMixer::Default() : AudioMixer::Load(text.substr(0, colon));
        const std::string group = colon == std::string::npos ? text : text.substr(colon + 1);
        if (mixer) out = mixer->FindGroup(group);
        if (!out) ctx.Error("audio mixer group \"" + text + "\" does not exist");
    }
    static void Copy(const std::shared_ptr<AudioMixerGroup>& s, std::shared_ptr<AudioMixerGroup>& d,
                     CloneContext&) {
        d = s;
    }
    static void Write(const std::shared_ptr<AudioMixerGroup>& v, nlohmann::json& j) {
        if (!v)
            j = nullptr;
        else if (v->audioMixer().path().empty())
            j = v->name();
        else
            j = v->audioMixer().path() + ":" + v->name();
    }
};

}  // namespace engine
