/*
 * Holds the state shared by all audio: the device, the sources being advanced and the count of
 * started voices. The first use creates the module, which hooks three world events: frame begin
 * advances the sources and drops finished ones, after update applies their gains, and reset clears
 * everything.
 */
#include "engine/audio/Audio.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/MixerAudioBackend.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/Backends.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace engine {
namespace {

struct Module {
    std::unique_ptr<AudioBackend> backend;
    std::vector<Ref<AudioSource>> tracked;
    std::vector<Ref<AudioSource>>
        walking;  // the list being advanced; swapped with tracked, never reallocated
    uint64_t started = 0;

    Module() {
        World& world = World::Get();
        world.onFrameBegin.Add([this] { Advance(); });
        world.onAfterUpdate.Add([this] { ApplyGains(); });
        world.onReset.Add([this] { Reset(); });
    }

    // Opens the device on first need. After a failure the null backend is stored, so opening is
    // not tried again until Reset.
    AudioBackend& Backend() {
        if (backend) return *backend;
        if (!Backends::headless) {
            std::string error;
            backend = MixerAudioBackend::Open(&error);
            if (!backend) Log::Warning("Audio: no sound device (" + error + "); the game runs silent");
        }
        if (!backend) backend = std::make_unique<NullAudioBackend>();
        return *backend;
    }

    void Advance() {
        if (tracked.empty()) return;
        const double dt = Time::unscaledDeltaTime;
        walking.swap(tracked);  // a source may start another one while it advances
        tracked.clear();
        // A source that is done has its flag cleared so that Track accepts it again; a reference
        // that no longer resolves simply drops out.
        for (auto& ref : walking)
            if (AudioSource* s = ref.Get(); s && s->Advance(dt, Time::frameCount))
                tracked.push_back(ref);
            else if (s)
                s->tracked_ = false;
        walking.clear();
        // Sources that Track()ed during the walk were appended to `tracked` already.
    }

    void ApplyGains() {
        for (auto& ref : tracked)
            if (AudioSource* s = ref.Get()) s->ApplyGains();
    }

    void Reset() {
        // Sources forget their voices while the backend still exists; it is destroyed just after.
        for (auto& ref : tracked)
            if (AudioSource* s = ref.Get()) s->Forget();
        tracked.clear();
        backend.reset();  // closes the device; the next sound picks again (tests switch Backends::headless)
        started = 0;
        AudioClip::ClearCache();
        AudioMixer::ClearCache();
    }
};

Module& module() {
    static Module* m = new Module();  // never destroyed, like the world it hooks
    return *m;
}

}  // namespace

void Audio::Attach() {
    module();
}
AudioBackend& Audio::backend() {
    return module().Backend();
}
std::string_view Audio::backendName() {
    return backend().name();
}
int Audio::deviceVoices() {
    // Reads the pointer directly, so asking for the count does not open a device.
    return module().backend ? module().backend->PlayingCount() : 0;
}
uint64_t Audio::voicesStarted() {
    return module().started;
}
void Audio::CountStart() {
    ++module().started;
}

void Audio::Track(AudioSource& source) {
    // The flag keeps a source from being listed twice, which would advance it twice per frame.
    if (source.tracked_) return;
    source.tracked_ = true;
    module().tracked.push_back(&source);
}

}  // namespace engine
