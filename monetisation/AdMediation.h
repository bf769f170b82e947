#pragma once
// The adverts of the game through the ad-mediation SDK (AdsSdk): a banner at the bottom, interstitials
// between levels under the configuration's frequency rules, and rewarded videos that skip a level. Every
// happening is reported as a tracking event. One persistent instance placed in the start-up scene; the
// start-up initialises it last, hands it the user id and each configuration's rules, and shows the banner.
//
// The frequency clock runs on the engine's real-time clock: it is monotonic (a changed device clock neither
// blocks nor floods interstitials) and headless runs drive it with their fixed frame time.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "sdk/AdsFrequencyDef.h"
#include "sdk/SingletonPersistent.h"

class BoolEvent;
namespace Monetisation {
class AdsSdk;
}

class AdMediation : public Nubrisk::Utilities::SingletonPersistent<AdMediation> {
public:
    using Callback = std::function<void()>;
    using RewardedCallback = std::function<void(int, const std::string&)>;

    static constexpr std::string_view TAG = "[Ad Mediation]";
    static constexpr std::string_view BANNER_TAG = "[Ad Mediation Banner]";
    static constexpr std::string_view INTERSTITIAL_TAG = "[Ad Mediation Interstitial]";

    // Where the tracking events go besides the log line "[Tracking] <event> <value>" (the start-up connects
    // the tracking queue). The value is empty for events without one.
    static inline std::function<void(const std::string& name, const std::string& value)> trackingSink;

    BoolEvent* LoadingEvent = nullptr;
    AdsFrequencyDef AdsFrequency;

    bool isAdsTurnedOff = false;
    bool isShowVideoRewarded = false;
    bool isAppPaused = false;

    bool shouldShowBanner = false;
    bool isBannerLoaded = false;
    bool isBannerSetup = false;
    int bannerRetryCount = 0;

    Callback InterstitialClosedCallback;
    double InterSeenTime = 0;  // real-time seconds of the last close (or of the set-up)
    bool isInterstitialSetup = false;
    bool isShowingInterstitial = false;
    int interstitalRetryCount = 0;
    engine::RoutineHandle waitingInterstitial;

    bool isRewardedVideoSetup = false;
    std::vector<std::pair<uint64_t, Callback>> rewardedVideoLoadedCallback;  // by caller token, in order
    bool isRewardedVideoShowing = false;
    bool isRewardedCallbackReturn = false;
    RewardedCallback rewardedVideoCallback;
    Callback rewardedVideoClosedCallback;
    engine::RoutineHandle waitingRewardedVideo;

    void Awake() override;
    void OnDestroy() override;
    void OnApplicationPause(bool isPaused) override;

    void Initialize(const std::string& key);
    void SetUserID(const std::string& nbUid);
    // None changes nothing; zeros of the retry rules become their defaults, Interstitial stays as given.
    void SetAdsFrequency(const std::optional<AdsFrequencyDef>& def);
    void TurnOffAds();
    void TurnOnAds();

    void ShowBanner();
    void HideBanner();
    void LoadBanner();

    // callbackClosed runs once the interstitial closes, or at once when none shows; not at all when one is
    // already on screen.
    void ShowInterstitial(Callback callbackClosed = nullptr);
    void LoadInterstitial();
    bool IsInterstitialReachFrequency() const;
    void UpdateInterSeenTime();

    bool IsRewardedVideoReady();
    // An interstitial or a rewarded video covers the screen.
    bool IsFullScreenAdShowing() const { return isShowingInterstitial || isRewardedVideoShowing; }
    // A caller registers under a token of its own (a component's id) so it can take its callback back.
    void RegisterRewardedLoadedCallback(uint64_t token, Callback callback);
    void UnRegisterRewardedLoadedCallback(uint64_t token);
    void TriggerRewardedLoadedCallback();
    // The closed callback always runs before the rewarded one; with no video available only the closed one
    // runs, at once.
    void ShowRewardedVideo(RewardedCallback rewardedCallback = nullptr, Callback closedCallback = nullptr);

    // The SDK's happenings.
    void BannerLoadedCallback();
    void BannerLoadedFailedCallback(const std::string& error);
    void InterstitialAdClosed();
    void InterstitialAdShowFailed(const std::string& error);
    void InterstitialAdLoadedFailed(const std::string& error);
    void RewardedVideoAvailabilityChanged(bool available);
    void RewardedVideoAdClosed();
    void RewardedVideoAdRewarded(const std::string& placement);
    void RewardedVideoAdOpened();

    static void SendEvent(const std::string& name, const std::string& value = "");

    // The start-up's last step: the instance (made when the start-up scene holds none) initialised with the
    // build's key and the banner asked for. Any instance connects the result view's interstitial and debug
    // mode's switch when it wakes.
    static AdMediation* SetUp(const std::string& key);
    // The instance, made when none exists yet: for the user id and the rules, which may arrive before SetUp.
    static AdMediation* GetOrCreate();

private:
    void SetupBanner();
    void SetupInterstitial();
    void SetupRewardedVideo();
    Monetisation::AdsSdk& sdk() const;
    engine::Routine ReloadAfter(double seconds, bool banner);
    engine::Routine WaitInterstitialClosed();
    engine::Routine WaitRewardedVideo();
};
