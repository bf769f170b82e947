#pragma once
// The ad-mediation SDK as the game sees it: banner, interstitial and rewarded video, each loaded and shown on
// request, with their happenings reported through the events below (raised on the main thread, from the
// frame loop). A desktop stand-in (AdNetworkStandIn.h) registers itself in engine::Sdks; with none, the null
// twin never fills anything and never answers, which the game must survive.
#include <string>
#include <string_view>

#include "engine/core/Event.h"
#include "engine/device/Sdks.h"

namespace Monetisation {

class NullAdsSdk;

class AdsSdk : public engine::Sdk {
public:
    static constexpr engine::SdkKind kKind = engine::SdkKind::Ads;
    using Null = NullAdsSdk;

    // Banner.
    engine::Event<> onBannerLoaded;
    engine::Event<const std::string&> onBannerLoadFailed;
    engine::Event<> onBannerClicked;
    // Interstitial.
    engine::Event<> onInterstitialReady;
    engine::Event<const std::string&> onInterstitialLoadFailed;
    engine::Event<> onInterstitialOpened;
    engine::Event<const std::string&> onInterstitialShowFailed;
    engine::Event<> onInterstitialClicked;
    engine::Event<> onInterstitialClosed;
    // Rewarded video.
    engine::Event<bool> onRewardedVideoAvailabilityChanged;
    engine::Event<> onRewardedVideoOpened;
    engine::Event<> onRewardedVideoClosed;
    engine::Event<const std::string&> onRewardedVideoRewarded;  // the placement
    engine::Event<const std::string&> onRewardedVideoClicked;   // the placement

    // Events are raised even when nobody has shown interest; this only mirrors the real SDK's switch.
    virtual void SetClientSideCallbacks(bool on) = 0;
    virtual void Init(std::string_view appKey) = 0;
    virtual void ShouldTrackNetworkState(bool track) = 0;
    virtual void SetUserId(std::string_view userId) = 0;
    virtual void OnApplicationPause(bool paused) = 0;

    // The banner goes at the bottom of the screen in the network's adaptive size.
    virtual void LoadBanner() = 0;
    virtual void DisplayBanner() = 0;
    virtual void HideBanner() = 0;

    virtual void LoadInterstitial() = 0;
    virtual bool IsInterstitialReady() = 0;
    virtual void ShowInterstitial() = 0;

    // Rewarded videos load on their own once the SDK is initialised, and again after each show.
    virtual bool IsRewardedVideoAvailable() = 0;
    virtual void ShowRewardedVideo() = 0;
};

class NullAdsSdk final : public AdsSdk {
public:
    std::string_view name() const override { return "null"; }
    void SetClientSideCallbacks(bool) override {}
    void Init(std::string_view) override {}
    void ShouldTrackNetworkState(bool) override {}
    void SetUserId(std::string_view) override {}
    void OnApplicationPause(bool) override {}
    void LoadBanner() override {}
    void DisplayBanner() override {}
    void HideBanner() override {}
    void LoadInterstitial() override {}
    bool IsInterstitialReady() override { return false; }
    void ShowInterstitial() override {}
    bool IsRewardedVideoAvailable() override { return false; }
    void ShowRewardedVideo() override {}
};

}  // namespace Monetisation
