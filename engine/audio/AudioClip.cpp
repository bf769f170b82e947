/*
 * Turns encoded WAV or Ogg Vorbis bytes into clips that know their own length, rate and channel
 * count. Load finds a file and Create writes a WAV in memory; both hand the bytes to FromBytes,
 * which picks a reader by the leading bytes, measures the sound and keeps the data encoded. Loaded
 * clips go into a cache keyed by the path as given, which lasts until ClearCache. A failed load
 * gives null and is not cached, so the next Load tries the file again.
 */
#include "engine/audio/AudioClip.h"

#include <SDL2/SDL.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <unordered_map>

#include "engine/audio/Audio.h"
#include "engine/core/Application.h"
#include "engine/core/FileSystem.h"
#include "engine/core/Log.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

std::unordered_map<std::string, std::shared_ptr<AudioClip>>& cache() {
    static std::unordered_map<std::string, std::shared_ptr<AudioClip>> c;
    return c;
}

// Starts at 1, so 0 stays the value of a clip that has no uid yet.
uint64_t NextUid() {
    static std::atomic<uint64_t> next{0};
    return ++next;
}

struct Info {
    int64_t samples = 0;
    int frequency = 0;
    int channels = 0;
};

// SDL's WAV reader handles PCM, float, ADPCM and the odd chunk layouts; it needs no audio device.
bool ReadWav(const std::vector<uint8_t>& bytes, Info& info, std::string& error) {
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_AudioSpec spec;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    // The 1 makes SDL close rw on success and on failure alike.
    if (!SDL_LoadWAV_RW(rw, 1, &spec, &buffer, &length)) {
        error = std::string("bad WAV data: ") + SDL_GetError();
        return false;
    }
    // Only the decoded length is needed here, so the samples are dropped at once.
    SDL_FreeWAV(buffer);
    // Bytes for one sample of every channel: 16-bit stereo gives 16 / 8 * 2 = 4, so 176400 bytes
    // are 44100 frames.
    const int frameBytes = SDL_AUDIO_BITSIZE(spec.format) / 8 * spec.channels;
    if (frameBytes <= 0 || spec.freq <= 0) {
        error = "bad WAV data: no sample format";
        return false;
    }
    info = {static_cast<int64_t>(length / frameBytes), spec.freq, spec.channels};
    return true;
}

struct MemoryReader {
    const std::vector<uint8_t>* bytes;
    size_t position = 0;
};

// Follows fread and copies whole items only: with 10 bytes left, size 4 and count 5 give 2 items,
// and 2 bytes stay unread.
size_t OggRead(void* out, size_t size, size_t count, void* source) {
    auto* r = static_cast<MemoryReader*>(source);
    if (size == 0) return 0;
    size_t items = std::min(count, (r->bytes->size() - r->position) / size);
    std::memcpy(out, r->bytes->data() + r->position, items * size);
    r->position += items * size;
    return items;
}

// A target equal to the size is allowed, since the decoder seeks to the end to find the length. A
// refused seek leaves position alone.
int OggSeek(void* source, ogg_int64_t offset, int whence) {
    auto* r = static_cast<MemoryReader*>(source);
    int64_t base = whence == SEEK_SET   ? 0
                   : whence == SEEK_CUR ? int64_t(r->position)
                                        : int64_t(r->bytes->size());
    int64_t target = base + offset;
    if (target < 0 || target > int64_t(r->bytes->size())) return -1;
    r->position = static_cast<size_t>(target);
    return 0;
}

long OggTell(void* source) {
    return static_cast<long>(static_cast<MemoryReader*>(source)->position);
}

bool ReadOgg(const std::vector<uint8_t>& bytes, Info& info, std::string& error) {
    MemoryReader reader{&bytes};
    OggVorbis_File file;
    // There is no close callback because the bytes belong to the caller. ov_pcm_total needs the
    // seek callback, as it fails on streams that cannot seek.
    ov_callbacks callbacks{OggRead, OggSeek, nullptr, OggTell};
    if (int rc = ov_open_callbacks(&reader, &file, nullptr, 0, callbacks); rc != 0) {
        error = "bad Ogg Vorbis data (code " + std::to_string(rc) + ")";
        return false;
    }
    const vorbis_info* vi = ov_info(&file, -1);
    ogg_int64_t total = ov_pcm_total(&file, -1);
    bool ok = vi && total >= 0 && vi->rate > 0 && vi->channels > 0;
    if (ok)
        info = {static_cast<int64_t>(total), static_cast<int>(vi->rate), vi->channels};
    else
        error = "bad Ogg Vorbis data: no length";
    ov_clear(&file);
    return ok;
}

void AppendLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

// The contents decide the format, not a file extension. The bytes move into the clip only after a
// reader has finished with them.
std::shared_ptr<AudioClip> AudioClip::FromBytes(std::string name, std::vector<uint8_t> bytes,
                                                std::string* error) {
    std::string problem;
    Info info;
    Format format = Format::Wav;
    bool ok = false;
    if (bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
        std::memcmp(bytes.data() + 8, "WAVE", 4) == 0) {
        ok = ReadWav(bytes, info, problem);
    } else if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) {
        format = Format::Ogg;
        ok = ReadOgg(bytes, info, problem);
    } else {
        problem = "not a WAV or Ogg Vorbis file";
    }
    if (!ok) {
        if (error) *error = problem;
        return nullptr;
    }
    auto clip = std::shared_ptr<AudioClip>(new AudioClip());
    clip->name_ = std::move(name);
    clip->bytes_ = std::move(bytes);
    clip->samples_ = info.samples;
    clip->frequency_ = info.frequency;
    clip->channels_ = info.channels;
    clip->format_ = format;
    clip->uid_ = NextUid();
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::Load(std::string_view pathView) {
    Audio::Attach();  // so World::Reset drops the cache
    std::string path(pathView);
    // The key is the path as given, so "Hit" and "Hit.wav" are cached as two clips even when they
    // come from one file.
    if (auto it = cache().find(path); it != cache().end()) return it->second;

    fs::path base = fs::path(path).is_absolute() ? fs::path(path) : fs::path(Application::dataPath()) / path;
    std::vector<fs::path> candidates;
    // A dot in the last part of the path counts as an extension: "Step.v2" is looked up as it
    // stands, without trying .ogg or .wav.
    if (base.has_extension())
        candidates = {base};
    else
        candidates = {fs::path(base).concat(".ogg"), fs::path(base).concat(".wav")};
    const fs::path* found = nullptr;
    for (const auto& c : candidates)
        if (FileSystem::Exists(c.string())) {
            found = &c;
            break;
        }
    if (!found) {
        Log::Error("AudioClip: cannot load \"" + path + "\": no such file (" + candidates.front().string() +
                   ")");
        return nullptr;
    }
    std::string error;
    auto bytes = FileSystem::ReadAll(found->string(), &error);
    if (!bytes) {
        Log::Error("AudioClip: cannot load \"" + path + "\": " + error);
        return nullptr;
    }
    auto clip = FromBytes(found->stem().string(), std::move(*bytes), &error);
    if (!clip) {
        Log::Error("AudioClip: cannot load \"" + path + "\": " + error);
        return nullptr;
    }
    clip->path_ = path;
    cache()[path] = clip;
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int frequency, int channels,
                                             const std::vector<float>& samples) {
    channels = std::max(channels, 1);
    frequency = std::max(frequency, 1);
    // An incomplete last frame is dropped: 7 stereo samples make 3 frames.
    const uint32_t frames = static_cast<uint32_t>(samples.size() / channels);
    const uint32_t dataBytes = frames * channels * 2;
    std::vector<uint8_t> wav;
    wav.reserve(44 + dataBytes);
    wav.insert(wav.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36 header bytes plus the data.
    AppendLe(wav, 36 + dataBytes, 4);
    wav.insert(wav.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    AppendLe(wav, 16, 4);
    AppendLe(wav, 1, 2);  // PCM
    AppendLe(wav, channels, 2);
    AppendLe(wav, frequency, 4);
    AppendLe(wav, frequency * channels * 2, 4);
    AppendLe(wav, channels * 2, 2);
    AppendLe(wav, 16, 2);
    wav.insert(wav.end(), {'d', 'a', 't', 'a'});
    AppendLe(wav, dataBytes, 4);
    for (size_t i = 0; i < size_t(frames) * channels; ++i) {
        // NaN and infinities become silence, because lround has no defined result for them.
        float s = std::isfinite(samples[i]) ? std::clamp(samples[i], -1.0f, 1.0f) : 0.0f;
        // -1.0 becomes -32767, which is 0x8001 as unsigned and is written as the bytes 01 80.
        AppendLe(wav, static_cast<uint16_t>(static_cast<int16_t>(std::lround(s * 32767.0f))), 2);
    }
    std::string error;
    auto clip = FromBytes(std::move(name), std::move(wav), &error);
    if (!clip) Log::Error("AudioClip::Create: " + error);
    return clip;
}

// Clips still held elsewhere live on; the next Load of the same path makes a new clip with a new
// uid.
void AudioClip::ClearCache() {
    cache().clear();
}

}  // namespace engine
