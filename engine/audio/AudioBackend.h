#pragma once
// The sound device behind audio sources. Sources keep their own timing on the frame clock, so a backend only
// makes (or, for the null twin, skips) the sound: it never decides whether a source is playing.
#include <memory>
#include <string_view>

namespace engine {

class AudioClip;

class AudioBackend {
public:
    static constexpr int kNoVoice = -1;

    virtual ~AudioBackend() = default;
    virtual std::string_view name() const = 0;
    // Starts a voice at the given linear gain; streamed asks for the music stream when it is free. Returns a
    // handle, or kNoVoice when the device cannot play it (the source still times the clip).
    virtual int Start(const std::shared_ptr<AudioClip>& clip, bool loop, float gain, bool streamed) = 0;
    virtual void Stop(int voice) = 0;
    // The clip's time is up on the frame clock: forget the voice but let its last samples play out.
    virtual void Release(int voice) = 0;
    virtual void Pause(int voice) = 0;
    virtual void Resume(int voice) = 0;
    virtual void SetGain(int voice, float gain) = 0;
    // Voices the device is sounding now (tests and diagnostics).
    virtual int PlayingCount() const = 0;
};

}  // namespace engine
