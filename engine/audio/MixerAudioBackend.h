#pragma once
// The real sound device through SDL_mixer: every source voice on a mixing channel of its own (the channel
// count grows when all are busy), and the sources of streamed mixer groups (music) on SDL_mixer's one music
// stream.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioBackend.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace engine {

class MixerAudioBackend final : public AudioBackend {
public:
    // Opens the default output device (SDL_AUDIODRIVER picks the driver); null with *error when it cannot.
    static std::unique_ptr<MixerAudioBackend> Open(std::string* error);
    ~MixerAudioBackend() override;

    std::string_view name() const override { return "SDL_mixer"; }
    int Start(const std::shared_ptr<AudioClip>& clip, bool loop, float gain, bool streamed) override;
    void Stop(int voice) override;
    void Release(int voice) override;
    void Pause(int voice) override;
    void Resume(int voice) override;
    void SetGain(int voice, float gain) override;
    int PlayingCount() const override;

    const std::string& driver() const { return driver_; }
    int channelCount() const { return static_cast<int>(owned_.size()); }

private:
    static constexpr int kMusicVoice = 1 << 20;
    static constexpr int kFirstChannels = 32;
    static constexpr int kMaxChannels = 256;

    MixerAudioBackend() = default;
    Mix_Chunk* Chunk(const AudioClip& clip);
    int FreeChannel();
    int StartMusic(const std::shared_ptr<AudioClip>& clip, bool loop, float gain);
    void FreeMusic();

    std::string driver_;
    std::unordered_map<uint64_t, Mix_Chunk*> chunks_;  // by clip uid; null for clips the device cannot decode
    std::vector<bool> owned_;                          // channels a live voice holds
    Mix_Music* music_ = nullptr;
    std::shared_ptr<AudioClip> musicClip_;  // the stream reads the clip's bytes while it plays
    bool musicOwned_ = false;
    bool warnedChannels_ = false;
};

}  // namespace engine
