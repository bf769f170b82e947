/*
 * Maps voice handles onto SDL_mixer: a handle is a channel index or kMusicVoice, a number far
 * above any channel, for the single music stream. Start tries the stream for a streamed clip while
 * no live voice holds it, and otherwise plays a cached decoded chunk on a free channel. owned_ and
 * musicOwned_ tell which handles are held, and the calls that change a voice ignore one that is
 * not. Release gives up ownership without cutting the sound, so a channel can be unowned and still
 * busy.
 */
#include "engine/audio/MixerAudioBackend.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// Gain 0.5 gives 64 of SDL_mixer's 128 steps. The negated test also turns a NaN gain into silence,
// which gain <= 0 would let through to the rounding.
int ToMixVolume(float gain) {
    // SDL_mixer cannot amplify: mixer boosts above 0 dB stop at full volume here.
    if (!(gain > 0)) return 0;
    return static_cast<int>(std::lround(std::min(gain, 1.0f) * MIX_MAX_VOLUME));
}

}  // namespace

std::unique_ptr<MixerAudioBackend> MixerAudioBackend::Open(std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = std::string("SDL audio: ") + SDL_GetError();
        return nullptr;
    }
    // A missing Ogg decoder is no reason to fail: clips in other formats can still play.
    if ((Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0)
        Log::Warning(std::string("Audio: SDL_mixer has no Ogg Vorbis decoder (") + Mix_GetError() + ")");
    // From here a failure has to undo the steps before it, and the error text is fetched before
    // that teardown can replace it.
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        if (error) *error = std::string("SDL_mixer: ") + Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    auto backend = std::unique_ptr<MixerAudioBackend>(new MixerAudioBackend());
    // Sized by the count SDL_mixer reports, not the one asked for, so each flag stands for a
    // channel that exists.
    backend->owned_.assign(Mix_AllocateChannels(kFirstChannels), false);
    const char* driver = SDL_GetCurrentAudioDriver();
    backend->driver_ = driver ? driver : "?";
    Log::Info("Audio: SDL_mixer on the \"" + backend->driver_ + "\" driver");
    return backend;
}

MixerAudioBackend::~MixerAudioBackend() {
    // Sound stops first, then the stream and chunks are freed, and only then does the device
    // close: no channel may still be reading a chunk when its memory goes.
    Mix_HaltChannel(-1);
    FreeMusic();
    for (auto& [uid, chunk] : chunks_)
        if (chunk) Mix_FreeChunk(chunk);
    chunks_.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* MixerAudioBackend::Chunk(const AudioClip& clip) {
    if (auto it = chunks_.find(clip.uid()); it != chunks_.end()) return it->second;
    const auto& bytes = clip.bytes();
    // The whole clip is decoded here, so the chunk does not need the clip's bytes later. The final
    // 1 makes SDL_mixer close the reader, even when loading fails.
    Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
    if (!chunk) Log::Warning("Audio: the device cannot decode \"" + clip.name() + "\": " + Mix_GetError());
    chunks_[clip.uid()] = chunk;  // a failure is remembered, so it is reported once
    return chunk;
}

int MixerAudioBackend::FreeChannel() {
    // A channel whose voice was released may still sound its last samples; it is free once it is quiet.
    for (size_t ch = 0; ch < owned_.size(); ++ch)
        if (!owned_[ch] && !Mix_Playing(static_cast<int>(ch))) return static_cast<int>(ch);
    // Growth doubles from 32 through 64 and 128 to 256; at that limit the new sound is dropped and
    // the warning is given once per backend.
    if (owned_.size() >= static_cast<size_t>(kMaxChannels)) {
        if (!warnedChannels_)
            Log::Warning("Audio: all " + std::to_string(kMaxChannels) + " channels are busy");
        warnedChannels_ = true;
        return kNoVoice;
    }
    const int first = static_cast<int>(owned_.size());
    // With 32 channels all busy this asks for 64 and hands out channel 32, the first new one. If
    // no channel was added, the caller gets kNoVoice.
    owned_.resize(Mix_AllocateChannels(first * 2), false);
    return first < static_cast<int>(owned_.size()) ? first : kNoVoice;
}

void MixerAudioBackend::FreeMusic() {
    // The clip reference goes last, because music_ reads from the clip's memory until it is freed.
    if (music_) {
        Mix_HaltMusic();
        Mix_FreeMusic(music_);
    }
    music_ = nullptr;
    musicClip_.reset();
    musicOwned_ = false;
}

int MixerAudioBackend::StartMusic(const std::shared_ptr<AudioClip>& clip, bool loop, float gain) {
    // Clears what a released stream left behind; Start comes here only when no live voice owns it.
    FreeMusic();
    const auto& bytes = clip->bytes();
    music_ = Mix_LoadMUS_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
    if (!music_) {
        Log::Warning("Audio: cannot stream \"" + clip->name() + "\": " + Mix_GetError());
        return kNoVoice;
    }
    musicClip_ = clip;
    // Set before playing, so the first samples do not sound at the previous stream's volume.
    Mix_VolumeMusic(ToMixVolume(gain));
    if (Mix_PlayMusic(music_, loop ? -1 : 0) != 0) {
        Log::Warning("Audio: cannot stream \"" + clip->name() + "\": " + Mix_GetError());
        FreeMusic();
        return kNoVoice;
    }
    musicOwned_ = true;
    return kMusicVoice;
}

int MixerAudioBackend::Start(const std::shared_ptr<AudioClip>& clip, bool loop, float gain, bool streamed) {
    if (!clip) return kNoVoice;
    if (streamed && !musicOwned_) {
        int voice = StartMusic(clip, loop, gain);
        // A stream that cannot start falls through to a normal channel, as does a streamed clip
        // that finds the stream taken.
        if (voice != kNoVoice) return voice;
    }
    Mix_Chunk* chunk = Chunk(*clip);
    if (!chunk) return kNoVoice;
    int ch = FreeChannel();
    if (ch == kNoVoice) return kNoVoice;
    // A channel keeps the volume of its last voice, so it must be set before the new one starts.
    Mix_Volume(ch, ToMixVolume(gain));
    if (Mix_PlayChannel(ch, chunk, loop ? -1 : 0) < 0) {
        Log::Warning("Audio: cannot play \"" + clip->name() + "\": " + Mix_GetError());
        return kNoVoice;
    }
    owned_[ch] = true;
    return ch;
}

void MixerAudioBackend::Stop(int voice) {
    if (voice == kMusicVoice) {
        if (musicOwned_) FreeMusic();
    } else if (voice >= 0 && voice < channelCount() && owned_[voice]) {
        Mix_HaltChannel(voice);
        owned_[voice] = false;
    }
}

void MixerAudioBackend::Release(int voice) {
    if (voice == kMusicVoice)
        musicOwned_ = false;  // freed when the stream is next needed
    else if (voice >= 0 && voice < channelCount())
        owned_[voice] = false;
}

void MixerAudioBackend::Pause(int voice) {
    if (voice == kMusicVoice) {
        if (musicOwned_) Mix_PauseMusic();
    } else if (voice >= 0 && voice < channelCount() && owned_[voice]) {
        Mix_Pause(voice);
    }
}

void MixerAudioBackend::Resume(int voice) {
    if (voice == kMusicVoice) {
        if (musicOwned_) Mix_ResumeMusic();
    } else if (voice >= 0 && voice < channelCount() && owned_[voice]) {
        Mix_Resume(voice);
    }
}

void MixerAudioBackend::SetGain(int voice, float gain) {
    if (voice == kMusicVoice) {
        if (musicOwned_) Mix_VolumeMusic(ToMixVolume(gain));
    } else if (voice >= 0 && voice < channelCount() && owned_[voice]) {
        Mix_Volume(voice, ToMixVolume(gain));
    }
}

int MixerAudioBackend::PlayingCount() const {
    // Paused voices count as playing in SDL_mixer, and so do released ones that are still
    // sounding.
    return Mix_Playing(-1) + (Mix_PlayingMusic() ? 1 : 0);
}

}  // namespace engine
