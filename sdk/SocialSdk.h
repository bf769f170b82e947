#pragma once
// The social SDK the tracking manager tells about app activation and app events. Its settings (its own app
// id) are its own. The desktop stand-in (SocialSdkStandIn.cpp) logs what it is told; with none registered
// the null twin drops everything.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/device/Sdks.h"

namespace Nubrisk::SDK {

class NullSocialSdk;

class SocialSdk : public engine::Sdk {
public:
    static constexpr engine::SdkKind kKind = engine::SdkKind::Social;
    using Null = NullSocialSdk;

    virtual bool IsInitialized() const = 0;
    // `done` runs once the SDK is ready (possibly on a later frame).
    virtual void Init(std::function<void()> done) = 0;
    virtual void ActivateApp() = 0;
    // An app event with an optional number to sum and no parameters.
    virtual void LogAppEvent(std::string_view name, std::optional<float> valueToSum) = 0;
};

class NullSocialSdk final : public SocialSdk {
public:
    std::string_view name() const override { return "null"; }
    bool IsInitialized() const override { return false; }
    void Init(std::function<void()>) override {}
    void ActivateApp() override {}
    void LogAppEvent(std::string_view, std::optional<float>) override {}
};

// The desktop stand-in: initialises on the next frame and writes a log line per call
// ("[Social] app activated", "[Social] app event loading_end 3.25").
class SocialSdkStandIn final : public SocialSdk {
public:
    std::string_view name() const override { return "social-stand-in"; }
    bool IsInitialized() const override { return initialized; }
    void Init(std::function<void()> done) override;
    void ActivateApp() override;
    void LogAppEvent(std::string_view name, std::optional<float> valueToSum) override;

    bool initialized = false;
    int activations = 0;
};

}  // namespace Nubrisk::SDK
