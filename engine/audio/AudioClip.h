#pragma once
// A sound asset: a WAV or Ogg Vorbis file, kept encoded in memory. Its length comes from the file itself (not
// from a device), so the null and the SDL_mixer backends time a clip identically.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioClip {
public:
    enum class Format { Wav, Ogg };

    // assets/<path> (or an absolute path); without an extension ".ogg" then ".wav" is tried. Loaded clips are
    // shared until World::Reset. Null, with an error line, when the file is missing or is not a WAV/Ogg
    // sound.
    static std::shared_ptr<AudioClip> Load(std::string_view path);
    // A clip from encoded bytes; name is what log lines and `name()` show. Null with *error set on bad data.
    static std::shared_ptr<AudioClip> FromBytes(std::string name, std::vector<uint8_t> bytes,
                                                std::string* error = nullptr);
    // A clip made by code from interleaved samples in -1..1 (stored as 16-bit PCM).
    static std::shared_ptr<AudioClip> Create(std::string name, int frequency, int channels,
                                             const std::vector<float>& samples);
    // Drops the shared clips (World::Reset does this).
    static void ClearCache();

    const std::string& name() const { return name_; }  // file name without folder and extension
    const std::string& path() const { return path_; }  // as given to Load; empty for clips made in memory
    float length() const { return frequency_ > 0 ? static_cast<float>(double(samples_) / frequency_) : 0.0f; }
    double lengthExact() const { return frequency_ > 0 ? double(samples_) / frequency_ : 0.0; }
    int64_t samples() const { return samples_; }  // frames per channel
    int frequency() const { return frequency_; }
    int channels() const { return channels_; }
    Format format() const { return format_; }
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    // Never reused within a run: devices key their decoded copies by it.
    uint64_t uid() const { return uid_; }

private:
    AudioClip() = default;

    std::string name_;
    std::string path_;
    std::vector<uint8_t> bytes_;
    int64_t samples_ = 0;
    int frequency_ = 0;
    int channels_ = 0;
    Format format_ = Format::Wav;
    uint64_t uid_ = 0;
};

}  // namespace engine
