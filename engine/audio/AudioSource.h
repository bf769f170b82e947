#pragma once
// A player of clips on an entity: one main clip (Play/Stop/Pause, optionally looping) plus any number of
// overlapping one-shots. Its loudness is volume times the gains of its output mixer group and the groups
// above. Disabling the component or its entity stops it; enabling it again replays the clip when playOnAwake
// is set.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/core/Component.h"

namespace engine {

class AudioClip;
class AudioMixerGroup;

class AudioSource : public Component {
public:
    std::shared_ptr<AudioClip> clip;
    std::shared_ptr<AudioMixerGroup> outputAudioMixerGroup;  // null: straight to the speakers
    float volume = 1.0f;                                     // 0..1
    bool loop = false;                                       // read when Play starts the clip
    bool playOnAwake = true;
    bool mute = false;

    // Starts clip from its beginning (restarting it if it plays) and resumes paused one-shots. Nothing
    // happens without a clip; a disabled source logs a warning and stays silent.
    void Play();
    void Stop();   // the main clip and every one-shot
    void Pause();  // keeps the positions; isPlaying reads false until UnPause or Play
    void UnPause();
    // Plays c once over whatever this source plays, at volume × volumeScale; Stop and Pause apply to it too.
    void PlayOneShot(const std::shared_ptr<AudioClip>& c, float volumeScale = 1.0f);

    bool isPlaying() const;  // some voice sounds and the source is not paused
    bool isPaused() const;
    float time() const;        // seconds into the main clip (0 when it is not playing)
    float outputGain() const;  // the linear gain the device is given (before one-shot scaling)

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Engine internals: the audio module's frame hooks.
    bool Advance(double dt, int64_t frame);  // false once no voice is left
    void ApplyGains();
    void Forget();  // drops the voices without touching the device (it is going away)
    bool tracked_ = false;

private:
    struct Voice {
        std::shared_ptr<AudioClip> clip;
        double position = 0;
        float volumeScale = 1;
        float sentGain = -1;
        int handle = AudioBackend::kNoVoice;
        int64_t startFrame = 0;
        bool loop = false;
        bool live = false;
        bool paused = false;
    };
    void StartVoice(Voice& v, const std::shared_ptr<AudioClip>& c, bool looping, float scale, bool streamed);
    void EndVoice(Voice& v, bool finished);
    bool CanPlay();
    bool Streamed() const;

    Voice main_;
    std::vector<Voice> oneShots_;
};

}  // namespace engine
