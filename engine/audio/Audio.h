#pragma once
// The audio module: picks the sound device once (Backends::headless gives the null twin; a device that does
// not open falls back to it with a warning), advances every playing source on the frame clock and drops all
// state on World::Reset.
//
// Sources time their clips with Time::unscaledDeltaTime, like a real speaker that time scaling does not slow:
// a clip of length L started during frame k stops counting as playing at the start of the first frame whose
// accumulated frame times reach L. Both backends share this clock, so headless runs behave exactly like
// windowed ones and stay deterministic.
#include <cstdint>
#include <string_view>

namespace engine {

class AudioBackend;
class AudioSource;

class Audio {
public:
    // "null" or "SDL_mixer"; opens the device if nothing has yet.
    static std::string_view backendName();
    // Voices the device holds now, and voices started since the last World::Reset (including those the device
    // could not sound).
    static int deviceVoices();
    static uint64_t voicesStarted();

    // Engine internals.
    static void Attach();                    // hooks the world; idempotent
    static AudioBackend& backend();          // the device, created on first use
    static void Track(AudioSource& source);  // a source with a live voice, advanced every frame
    static void CountStart();
};

}  // namespace engine
