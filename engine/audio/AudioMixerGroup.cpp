/*
 * Works out a group's loudness by walking the parent links up to the root: with Master at -20 dB
 * and SFX at 0 dB, SFX gives 1 * 0.1.
 */
#include "engine/audio/AudioMixerGroup.h"

#include "engine/audio/AudioMixer.h"

namespace engine {

float AudioMixerGroup::gain() const {
    return AudioMixer::DecibelsToGain(volumeDb_);
}

float AudioMixerGroup::EffectiveGain() const {
    float g = 1.0f;
    for (const AudioMixerGroup* group = this; group; group = group->parent_) g *= group->gain();
    return g;
}

bool AudioMixerGroup::IsUnder(const AudioMixerGroup& ancestor) const {
    for (const AudioMixerGroup* group = this; group; group = group->parent_)
        if (group == &ancestor) return true;
    return false;
}

}  // namespace engine
