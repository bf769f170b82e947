#pragma once
// The native-ad SDK as the game sees it: an ad made for a placement, loaded on request, whose happenings come
// back through its events (raised on the main thread, from the frame loop). Its texts fill the game's own
// layout; its clicks come through the widgets registered with it. A desktop stand-in (NativeAdStandIn.h)
// registers itself in engine::Sdks; with none, the null twin makes no ads.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/device/Sdks.h"

namespace engine {
class Camera;
class Entity;
}  // namespace engine

namespace Monetisation {

class NativeAd {
public:
    virtual ~NativeAd() = default;

    engine::Event<> onLoaded;
    engine::Event<> onMediaDownloaded;
    engine::Event<const std::string&> onFailed;
    engine::Event<> onWillLogImpression;
    engine::Event<> onClicked;

    virtual void RegisterGameObject(engine::Entity* entity) = 0;
    virtual void LoadAd() = 0;
    virtual bool IsValid() const = 0;
    // The widgets a tap on which is a click on the ad (the camera turns taps into positions).
    virtual void RegisterForInteraction(const std::vector<engine::Entity*>& widgets,
                                        engine::Camera* camera) = 0;
    // Whatever the ad still holds goes; it raises nothing afterwards.
    virtual void Release() = 0;

    std::string advertiserName;
    std::string socialContext;
    std::string body;
    std::string sponsoredTranslation;
    std::string callToAction;
};

class NullNativeAdsSdk;

class NativeAdsSdk : public engine::Sdk {
public:
    static constexpr engine::SdkKind kKind = engine::SdkKind::NativeAds;
    using Null = NullNativeAdsSdk;

    // Null when the SDK makes no ads.
    virtual std::shared_ptr<NativeAd> CreateAd(std::string_view placementId) = 0;
};

class NullNativeAdsSdk final : public NativeAdsSdk {
public:
    std::string_view name() const override { return "null"; }
    std::shared_ptr<NativeAd> CreateAd(std::string_view) override { return nullptr; }
};

}  // namespace Monetisation
