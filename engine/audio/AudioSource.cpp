/*
 * Plays one main clip and a number of one-shots, each as a Voice timed here while the backend only
 * makes the sound. StartVoice fills a slot and hands the source to Audio::Track; Advance then
 * moves the positions on and ends voices whose time is up, and ApplyGains sends changed volumes to
 * the device. A voice without a device handle is timed in the same way. Disabling or destroying
 * the source stops everything.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioFieldCodecs.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Entity.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

// The strings are the names data files use, so a member can be renamed freely but its string
// cannot.
ZP_COMPONENT(AudioSource, "AudioSource") {
    type.Field("clip", &AudioSource::clip);
    type.Field("outputAudioMixerGroup", &AudioSource::outputAudioMixerGroup);
    type.Field("volume", &AudioSource::volume);
    type.Field("loop", &AudioSource::loop);
    type.Field("playOnAwake", &AudioSource::playOnAwake);
    type.Field("mute", &AudioSource::mute);
    type.Method("Play", &AudioSource::Play);
    type.Method("Stop", &AudioSource::Stop);
    type.Method("Pause", &AudioSource::Pause);
    type.Method("UnPause", &AudioSource::UnPause);
}

namespace {
// Frame times summed in floating point land a hair short of a clip's exact length.
constexpr double kEndSlack = 1e-6;
}  // namespace

bool AudioSource::CanPlay() {
    if (isActiveAndEnabled()) return true;
    Log::Warning("AudioSource on \"" + name() + "\": cannot play a disabled audio source");
    return false;
}

// One streamed group anywhere above is enough, so children of a streamed bus need no flag of their
// own.
bool AudioSource::Streamed() const {
    for (const AudioMixerGroup* g = outputAudioMixerGroup.get(); g; g = g->parent())
        if (g->streamed()) return true;
    return false;
}

float AudioSource::outputGain() const {
    // Muting only sets the gain to 0; the voices keep running, and unmuting picks them up further
    // on.
    if (mute || !std::isfinite(volume)) return 0.0f;
    float g = std::clamp(volume, 0.0f, 1.0f);
    if (outputAudioMixerGroup) g *= outputAudioMixerGroup->EffectiveGain();
    return g;
}

// Overwrites the slot without stopping it, so a live voice has to go through EndVoice first or its
// handle is lost.
void AudioSource::StartVoice(Voice& v, const std::shared_ptr<AudioClip>& c, bool looping, float scale,
                             bool streamed) {
    v = Voice{};
    v.clip = c;
    v.loop = looping;
    v.volumeScale = scale;
    v.startFrame = Time::frameCount;
    v.live = true;
    v.sentGain = outputGain() * scale;
    v.handle = Audio::backend().Start(c, looping, v.sentGain, streamed);
    Audio::CountStart();
    Audio::Track(*this);
}

// A finished voice is released so that its last samples play out, while an interrupted one is cut
// off. The slot is reset, so a second call does nothing.
void AudioSource::EndVoice(Voice& v, bool finished) {
    if (!v.live) return;
    if (v.handle != AudioBackend::kNoVoice) {
        if (finished)
            Audio::backend().Release(v.handle);
        else
            Audio::backend().Stop(v.handle);
    }
    v = Voice{};
}

void AudioSource::Play() {
    // Leaves before EndVoice, so a refused Play does not cut off what is sounding.
    if (!clip || !CanPlay()) return;
    EndVoice(main_, false);
    StartVoice(main_, clip, loop, 1.0f, Streamed());
    // The new main voice is not paused, so this resumes one-shots left paused by an earlier Pause.
    UnPause();
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& c, float volumeScale) {
    if (!c || !CanPlay()) return;
    // Scales above 1 are kept; negative ones and NaN play silently but still take their time.
    float scale = std::isfinite(volumeScale) ? std::max(volumeScale, 0.0f) : 0.0f;
    // Finished shots leave their slots on the next Advance; reuse one now if there is one.
    auto slot = std::find_if(oneShots_.begin(), oneShots_.end(), [](const Voice& v) { return !v.live; });
    if (slot == oneShots_.end()) slot = oneShots_.insert(oneShots_.end(), Voice{});
    StartVoice(*slot, c, false, scale, false);
}

void AudioSource::Stop() {
    EndVoice(main_, false);
    for (auto& v : oneShots_) EndVoice(v, false);
    oneShots_.clear();
}

// Skips voices already paused, so the device gets one Pause for each.
void AudioSource::Pause() {
    auto pause = [](Voice& v) {
        if (!v.live || v.paused) return;
        v.paused = true;
        if (v.handle != AudioBackend::kNoVoice) Audio::backend().Pause(v.handle);
    };
    pause(main_);
    for (auto& v : oneShots_) pause(v);
}

void AudioSource::UnPause() {
    auto resume = [](Voice& v) {
        if (!v.live || !v.paused) return;
        v.paused = false;
        if (v.handle != AudioBackend::kNoVoice) Audio::backend().Resume(v.handle);
    };
    resume(main_);
    for (auto& v : oneShots_) resume(v);
}

// One running voice is enough, so this and isPaused can both be true, as when a one-shot starts
// after Pause.
bool AudioSource::isPlaying() const {
    if (main_.live && !main_.paused) return true;
    return std::any_of(oneShots_.begin(), oneShots_.end(),
                       [](const Voice& v) { return v.live && !v.paused; });
}

bool AudioSource::isPaused() const {
    if (main_.live && main_.paused) return true;
    return std::any_of(oneShots_.begin(), oneShots_.end(), [](const Voice& v) { return v.live && v.paused; });
}

float AudioSource::time() const {
    return main_.live ? static_cast<float>(main_.position) : 0.0f;
}

void AudioSource::OnEnable() {
    // OnDisable has stopped the voices, so enabling again starts the clip from the beginning.
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::OnDestroy() {
    Stop();
}

bool AudioSource::Advance(double dt, int64_t frame) {
    auto step = [&](Voice& v) {
        // The frame a voice starts in does not count towards its time.
        if (!v.live || v.paused || v.startFrame == frame) return;
        v.position += dt;
        const double length = v.clip->lengthExact();
        if (v.position + kEndSlack < length) return;
        if (v.loop && length > 0) {
            // Keeps the overshoot so loops do not drift: length 2 and position 2.3 continue at
            // 0.3.
            v.position = std::fmod(v.position, length);
            // With length 2, position 1.9999995 passes the end test through the slack but fmod
            // leaves it there; without this reset the same end would be counted again next frame.
            if (length - v.position <= kEndSlack) v.position = 0;
        } else {
            // A looping clip of length 0 ends here too, which keeps fmod from dividing by zero.
            EndVoice(v, true);
        }
    };
    step(main_);
    for (auto& v : oneShots_) step(v);
    // Erased only after the loop, since step merely empties the slots.
    oneShots_.erase(
        std::remove_if(oneShots_.begin(), oneShots_.end(), [](const Voice& v) { return !v.live; }),
        oneShots_.end());
    // Paused voices are still live, so they keep this true.
    return main_.live || !oneShots_.empty();
}

void AudioSource::ApplyGains() {
    const float base = outputGain();
    auto apply = [&](Voice& v) {
        if (!v.live || v.handle == AudioBackend::kNoVoice) return;
        float g = base * v.volumeScale;
        // An exact comparison is enough, as unchanged inputs give the same float. Only real
        // changes reach the device.
        if (g == v.sentGain) return;
        v.sentGain = g;
        Audio::backend().SetGain(v.handle, g);
    };
    apply(main_);
    for (auto& v : oneShots_) apply(v);
}

// Unlike Stop, makes no backend calls, so the device's own voices have to be ended elsewhere.
void AudioSource::Forget() {
    main_ = Voice{};
    oneShots_.clear();
    tracked_ = false;
}

}  // namespace engine
