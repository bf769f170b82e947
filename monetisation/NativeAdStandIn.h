#pragma once
// The desktop's native-ad network: each ad loads after a latency (the preference "native_ads_latency",
// seconds, 1) and fills unless "native_ads_fail" is 1 (then it fails with an error, as a real network does).
// Its texts are house ads for the game's modes; a tap on a widget registered with it is a click (logged by
// the game). Runs on the frame loop's real-time clock, so headless runs go the same way every time.
#include <memory>
#include <string_view>
#include <vector>

#include "monetisation/NativeAdsSdk.h"

namespace Monetisation {

class NativeAdStandIn final : public NativeAdsSdk {
public:
    static constexpr std::string_view NAME = "desktop native ads";

    ~NativeAdStandIn() override;
    std::string_view name() const override { return NAME; }
    std::shared_ptr<NativeAd> CreateAd(std::string_view placementId) override;

    // Makes the stand-in the run's native-ad SDK (again, after a test has put another in place).
    static void Install();
    // Answers the loads whose latency has passed (the clock component calls it each frame).
    void Tick(double now);

private:
    class Ad;
    void EnsureClock();
    std::vector<std::weak_ptr<Ad>> loading_;
    size_t made_ = 0;
    bool hasClock_ = false;
};

}  // namespace Monetisation
