#pragma once
// One bus of an AudioMixer: a volume in decibels and a parent. What reaches the speakers from a group is the
// product of its gain and the gains of every group above it.
#include <string>

namespace engine {

class AudioMixer;

class AudioMixerGroup {
public:
    const std::string& name() const { return name_; }
    AudioMixerGroup* parent() const { return parent_; }
    AudioMixer& audioMixer() const { return *mixer_; }

    float volume() const { return volumeDb_; }  // decibels, -80 (silent) .. +20
    float gain() const;                         // this group's own linear gain
    float EffectiveGain() const;                // own gain times the gains of all ancestors
    // Sources routed here (or below) play through the device's one music stream when it is free.
    bool streamed() const { return streamed_; }
    bool IsUnder(const AudioMixerGroup& ancestor) const;  // true for the group itself too

private:
    friend class AudioMixer;
    std::string name_;
    AudioMixerGroup* parent_ = nullptr;
    AudioMixer* mixer_ = nullptr;
    float defaultDb_ = 0.0f;  // from the mixer asset
    float volumeDb_ = 0.0f;
    bool streamed_ = false;
};

}  // namespace engine
