#pragma once
// The desktop's ad network: fills each load after a latency, fails some at a set rate, and shows its adverts
// as overlays in the window on a canvas above everything (templates under Resources/UI/Ads/): a banner strip
// at the bottom, an interstitial whose close button (`AdClose`) appears after a count-down, and a rewarded
// video with a progress bar whose reward comes only when watched to the end (closing early forfeits it).
// The adverts are house ads for the game's modes. Everything runs on the frame loop and on the run's random
// source, so a headless run with a seed and a script always goes the same way.
//
// Settings (preferences, read at each load): "ads_fill_latency" seconds before a load answers (1),
// "ads_fail_rate" share of loads that fail (0..1, 0), "ads_silent" 1 = loads never answer, "ads_close_delay"
// seconds before an interstitial can close (5), "ads_video_length" seconds of a rewarded video (10).
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "monetisation/AdsSdk.h"

namespace engine {
class Button;
class Entity;
class Image;
class Text;
}  // namespace engine

namespace Monetisation {

class AdNetworkStandIn;

// One advert on screen, made from its template; the stand-in listens for its end.
class AdOverlay : public engine::Component {
public:
    enum class Kind : int32_t { BANNER = 0, INTERSTITIAL = 1, REWARDED_VIDEO = 2 };

    Kind kind = Kind::BANNER;
    engine::Ref<engine::Button> closeButton;    // hidden until the advert may close (interstitial)
    engine::Ref<engine::Image> countdown;       // a ring that empties until the close button shows
    engine::Ref<engine::Entity> countdownBack;  // what the ring sits on; goes with it
    engine::Ref<engine::Image> progress;        // the video's progress bar
    engine::Ref<engine::Entity> rewardBadge;    // shown once the reward is earned
    engine::Ref<engine::Text> title;
    engine::Ref<engine::Text> tagline;
    engine::Ref<engine::Image> art;
    engine::Ref<engine::Image> backdrop;

    float duration = 0;  // count-down or video length
    float elapsed = 0;
    bool finished = false;  // count-down over or video watched to the end

    void Begin(AdNetworkStandIn* network, float length);
    void Detach() { network_ = nullptr; }
    void Update() override;
    void OnClosePressed();
    void OnCreativePressed();

private:
    AdNetworkStandIn* network_ = nullptr;
};

// Runs the stand-in's clock on the frame loop.
class AdNetworkClock : public engine::Component {
public:
    void Update() override;
    AdNetworkStandIn* network = nullptr;
};

class AdNetworkStandIn final : public AdsSdk {
public:
    static constexpr std::string_view NAME = "desktop ads";
    static constexpr std::string_view PLACEMENT = "DefaultRewardedVideo";
    static constexpr std::string_view ROOT_NAME = "AdNetwork";
    static constexpr int SORTING_ORDER = 1000;

    AdNetworkStandIn();
    ~AdNetworkStandIn() override;

    // Makes the stand-in the run's ad SDK (again, after a test has put another in place).
    static void Install();
    // Debug mode's console commands: ads_fail_rate RATE, ads_silent 0|1, ads_status.
    static void RegisterConsoleCommands();

    std::string_view name() const override { return NAME; }
    void SetClientSideCallbacks(bool) override {}
    void Init(std::string_view appKey) override;
    void ShouldTrackNetworkState(bool) override {}
    void SetUserId(std::string_view userId) override;
    void OnApplicationPause(bool paused) override { paused_ = paused; }
    void LoadBanner() override;
    void DisplayBanner() override;
    void HideBanner() override;
    void LoadInterstitial() override;
    bool IsInterstitialReady() override { return interstitial_.state == State::READY; }
    void ShowInterstitial() override;
    bool IsRewardedVideoAvailable() override { return rewarded_.state == State::READY; }
    void ShowRewardedVideo() override;

    void Tick(float dt);
    void OverlayClosed(AdOverlay& overlay);
    void OverlayClicked(AdOverlay& overlay);

    bool bannerOnScreen() const;
    bool initialised() const { return initialised_; }

private:
    enum class State { NONE, LOADING, READY, SHOWING };
    struct Slot {
        State state = State::NONE;
        float wait = 0;
    };

    void StartLoad(Slot& slot);
    // True when the slot's load has answered this tick; failed tells how.
    bool Advance(Slot& slot, float dt, bool& failed);
    engine::Entity* Root();
    AdOverlay* Open(std::string_view templatePath, AdOverlay::Kind kind);
    void Dress(AdOverlay& overlay);
    void ApplyBanner();

    std::mt19937_64 random_;
    bool initialised_ = false;
    bool paused_ = false;
    Slot banner_;
    Slot interstitial_;
    Slot rewarded_;
    bool bannerWanted_ = false;
    engine::Ref<engine::Entity> root_;
    engine::Ref<AdOverlay> bannerOverlay_;
    engine::Ref<AdOverlay> fullScreen_;
    size_t creative_ = 0;
};

}  // namespace Monetisation
