#pragma once
// The silent twin: accepts every voice and plays nothing, so headless runs keep the same source states.
#include <string_view>

#include "engine/audio/AudioBackend.h"

namespace engine {

class NullAudioBackend final : public AudioBackend {
public:
    std::string_view name() const override { return "null"; }
    int Start(const std::shared_ptr<AudioClip>&, bool, float, bool) override {
        ++live_;
        return next_++;
    }
    void Stop(int) override { --live_; }
    void Release(int) override { --live_; }
    void Pause(int) override {}
    void Resume(int) override {}
    void SetGain(int, float) override {}
    int PlayingCount() const override { return live_; }

private:
    int next_ = 0;
    int live_ = 0;
};

}  // namespace engine
