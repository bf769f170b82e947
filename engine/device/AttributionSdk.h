#pragma once
// The install-attribution SDK: an instance per app key that the game connects at start and on every resume.
// The desktop stand-in (InstallAttributionSdkStandIn) only logs and counts its connections; the null twin
// does nothing.
#include <string>
#include <string_view>

#include "engine/device/Sdks.h"

namespace engine {

class NullAttributionSdk;

class AttributionSdk : public Sdk {
public:
    static constexpr SdkKind kKind = SdkKind::Attribution;
    using Null = NullAttributionSdk;

    // The SDK's instance for this app key; false when the key is refused (not 32 upper-case letters/digits).
    virtual bool getAttributionInstance(std::string_view apiKey) = 0;
    virtual void Connect() = 0;

    int connections() const { return connections_; }

protected:
    int connections_ = 0;
};

class NullAttributionSdk final : public AttributionSdk {
public:
    std::string_view name() const override { return "null"; }
    bool getAttributionInstance(std::string_view) override { return false; }
    void Connect() override {}
};

class StandInAttributionSdk final : public AttributionSdk {
public:
    std::string_view name() const override { return "desktop attribution"; }
    bool getAttributionInstance(std::string_view apiKey) override;
    void Connect() override;

private:
    bool hasInstance_ = false;
};

// A key of the form the SDK takes: 32 characters, upper-case letters and digits.
bool IsAttributionKey(std::string_view apiKey);

void InstallAttributionSdkStandIn();

}  // namespace engine
