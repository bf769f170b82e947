/*
 * Drives banner, interstitial and rewarded adverts through AdsSdk and turns the SDK's events into
 * state that the game can wait on. Initialize starts the SDK and then connects the handlers of
 * each kind once. Those handlers set flags, and a routine started by each full-screen show watches
 * the flags and runs the caller's callbacks. Failed banner and interstitial loads are tried again
 * through ReloadAfter, after a short or a long wait taken from AdsFrequency. Awake lends the live
 * instance to the rest of the game through static hooks, and OnDestroy takes them back.
 */
#include "monetisation/AdMediation.h"

#include <fmt/format.h>

#include <algorithm>

#include "core/BaseGame.h"
#include "core/GameApplication.h"
#include "engine/core/AppLifecycle.h"
#include "engine/core/Entity.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "gameplay/BoolEvent.h"
#include "monetisation/AdNetworkStandIn.h"
#include "monetisation/AdsSdk.h"
#include "sdk/EventsDef.h"
#include "sdk/Logger.h"
#include "ui/MenuServices.h"

using Nubrisk::SDK::EventsDef;

ZP_COMPONENT(AdMediation, "Monetisation.AdMediation") {
    type.Field("LoadingEvent", &AdMediation::LoadingEvent);
}

namespace {

double Now() {
    return engine::Time::realtimeSinceStartup;
}

}  // namespace

Monetisation::AdsSdk& AdMediation::sdk() const {
    return engine::Sdks::Get<Monetisation::AdsSdk>();
}

void AdMediation::SendEvent(const std::string& name, const std::string& value) {
    // The line stays with a sink too: the advert session checks read the events from the log.
    engine::Log::Info(value.empty() ? "[Tracking] " + name : "[Tracking] " + name + " " + value);
    if (trackingSink) trackingSink(name, value);
}

void AdMediation::Awake() {
    SingletonPersistent::Awake();
    // A duplicate leaves before the hooks are set, so they stay with the first instance.
    if (IsDuplicate()) return;
    isAppPaused = engine::AppLifecycle::paused();
    // The result view's "next" and debug mode reach the adverts through these seams.
    engine::Ref<AdMediation> self(this);
    MenuServices::showInterstitial = [self](std::function<void()> closed) {
        // closed runs even when the instance is gone, so whoever waits for the advert's end can go
        // on.
        if (AdMediation* live = self.Get())
            live->ShowInterstitial(std::move(closed));
        else if (closed)
            closed();
    };
    GameApplication::SetAdsOffHandler([self] {
        if (AdMediation* live = self.Get()) live->TurnOffAds();
        Monetisation::AdNetworkStandIn::RegisterConsoleCommands();
    });
    ::BaseGame::BaseGame::levelTimeHeld = [self] {
        AdMediation* live = self.Get();
        return live && live->IsFullScreenAdShowing();
    };
}

void AdMediation::OnDestroy() {
    // A duplicate installed no hooks and must not clear those of the live instance.
    if (IsDuplicate()) return;
    // The hooks below point at this instance; a later one installs its own.
    MenuServices::showInterstitial = nullptr;
    GameApplication::SetAdsOffHandler(nullptr);
    ::BaseGame::BaseGame::levelTimeHeld = nullptr;
}

void AdMediation::Initialize(const std::string& key) {
    Monetisation::AdsSdk& ads = sdk();
    ads.SetClientSideCallbacks(true);
    // Init comes before the set-ups because they ask for loads at once, and AdNetworkStandIn
    // ignores a load before its Init.
    ads.Init(key);
    ads.ShouldTrackNetworkState(true);
    SetupBanner();
    SetupInterstitial();
    SetupRewardedVideo();
}

void AdMediation::SetUserID(const std::string& nbUid) {
    sdk().SetUserId(nbUid);
}

void AdMediation::SetAdsFrequency(const std::optional<AdsFrequencyDef>& def) {
    if (!def) return;
    AdsFrequency = *def;
    // A zero NumOfRetry would send each failed load straight to the long wait, and a zero
    // RetryTime would reload without a pause.
    if (AdsFrequency.NumOfRetry == 0) AdsFrequency.NumOfRetry = 3;
    if (AdsFrequency.WaitingTime == 0) AdsFrequency.WaitingTime = 300;
    if (AdsFrequency.RetryTime == 0) AdsFrequency.RetryTime = 10;
}

void AdMediation::TurnOffAds() {
    // HideBanner also clears shouldShowBanner, so a banner that finishes loading after this stays
    // hidden.
    HideBanner();
    isAdsTurnedOff = true;
}

void AdMediation::TurnOnAds() {
    isAdsTurnedOff = false;
    if (isBannerLoaded)
        ShowBanner();
    else
        LoadBanner();
}

// Banner.

void AdMediation::ShowBanner() {
    if (isAdsTurnedOff) return;
    // While no banner is loaded or the app is paused, only the wish is kept in shouldShowBanner;
    // BannerLoadedCallback or OnApplicationPause comes back here later. With adverts off, not even
    // the wish is kept.
    if (isBannerLoaded && !isAppPaused) sdk().DisplayBanner();
    shouldShowBanner = true;
}

void AdMediation::HideBanner() {
    shouldShowBanner = false;
    sdk().HideBanner();
}

void AdMediation::LoadBanner() {
    sdk().LoadBanner();
}

void AdMediation::SetupBanner() {
    // A second set-up would add the handlers again, and each event would be handled twice.
    if (isBannerSetup) return;
    isBannerSetup = true;
    Monetisation::AdsSdk& ads = sdk();
    // The handlers stay with the SDK, so they hold a Ref and test it: an event after this instance
    // is gone does nothing.
    engine::Ref<AdMediation> self(this);
    ads.onBannerLoaded.Add([self] {
        if (self) self->BannerLoadedCallback();
    });
    ads.onBannerLoadFailed.Add([self](const std::string& error) {
        if (self) self->BannerLoadedFailedCallback(error);
    });
    ads.onBannerClicked.Add([self] {
        if (!self) return;
        Nubrisk::Logger::Important("Banner Clicked", TAG);
        SendEvent(std::string(EventsDef::CLICKED_BANNER));
    });
    if (!isAdsTurnedOff) LoadBanner();
}

void AdMediation::BannerLoadedCallback() {
    Nubrisk::Logger::Important("Banner Load", TAG);
    SendEvent(std::string(EventsDef::LOADED_BANNER));
    // Set before ShowBanner, which displays nothing while this is false.
    isBannerLoaded = true;
    if (shouldShowBanner && !isAppPaused)
        ShowBanner();
    else
        sdk().HideBanner();
}

void AdMediation::BannerLoadedFailedCallback(const std::string& error) {
    Nubrisk::Logger::Error(error, BANNER_TAG);
    bannerRetryCount += 1;
    double delay = AdsFrequency.RetryTime;
    // With NumOfRetry 3, RetryTime 10 and WaitingTime 300, the first and second failures wait 10
    // s, the third waits 300 s and the count starts again.
    if (bannerRetryCount >= AdsFrequency.NumOfRetry) {
        bannerRetryCount = 0;
        delay = AdsFrequency.WaitingTime;
    }
    StartRoutine(ReloadAfter(delay, true));
}

engine::Routine AdMediation::ReloadAfter(double seconds, bool banner) {
    co_await engine::WaitForSecondsRealtime(seconds);
    if (banner)
        LoadBanner();
    else
        LoadInterstitial();
}

// Interstitial.

void AdMediation::SetupInterstitial() {
    if (isInterstitialSetup) return;
    isInterstitialSetup = true;
    Monetisation::AdsSdk& ads = sdk();
    engine::Ref<AdMediation> self(this);
    ads.onInterstitialClosed.Add([self] {
        if (self) self->InterstitialAdClosed();
    });
    ads.onInterstitialShowFailed.Add([self](const std::string& error) {
        if (self) self->InterstitialAdShowFailed(error);
    });
    ads.onInterstitialLoadFailed.Add([self](const std::string& error) {
        if (self) self->InterstitialAdLoadedFailed(error);
    });
    ads.onInterstitialClicked.Add([self] {
        if (self) SendEvent(std::string(EventsDef::CLICKED_INTERSTITAL));
    });
    ads.onInterstitialReady.Add([self] {
        if (self) SendEvent(std::string(EventsDef::LOADED_INTERSTITAL));
    });
    ads.onInterstitialOpened.Add([self] {
        if (self) SendEvent(std::string(EventsDef::IMPRESSION_INTERSTITIAL));
    });
    LoadInterstitial();
    // The clock starts at set-up, so the first interstitial also has to wait out the Interstitial
    // interval.
    UpdateInterSeenTime();
}

void AdMediation::ShowInterstitial(Callback callbackClosed) {
    if (isShowingInterstitial) return;
    if (!isAdsTurnedOff) {
        // A rewarded video opened since the last request takes the place of this interstitial: the
        // flag is used up and callbackClosed runs at once.
        if (isShowVideoRewarded) {
            isShowVideoRewarded = false;
        } else if (sdk().IsInterstitialReady() && IsInterstitialReachFrequency()) {
            engine::Log::Info(
                fmt::format("{} interstitial {:.1f} s after the last", TAG, Now() - InterSeenTime));
            InterstitialClosedCallback = std::move(callbackClosed);
            interstitalRetryCount = 0;
            isShowingInterstitial = true;
            // A routine left from an earlier show would watch the same flag and take this show's
            // callback, so it is stopped first.
            if (waitingInterstitial) StopRoutine(waitingInterstitial);
            waitingInterstitial = StartRoutine(WaitInterstitialClosed());
            // Last: an SDK that fails the show at once reports it into a state that expects the show.
            sdk().ShowInterstitial();
            return;
        }
    }
    if (callbackClosed) callbackClosed();
}

engine::Routine AdMediation::WaitInterstitialClosed() {
    while (isShowingInterstitial) co_await engine::NextFrame();
    // InterstitialAdClosed and InterstitialAdShowFailed both end the loop above, so the caller's
    // callback runs after a failed show too.
    if (InterstitialClosedCallback) {
        Callback closed = std::move(InterstitialClosedCallback);
        InterstitialClosedCallback = nullptr;
        closed();
    }
    // The clock counts from the close, not from the opening, so time spent on the advert does not
    // shorten the gap.
    UpdateInterSeenTime();
    LoadInterstitial();
    waitingInterstitial = {};
}

void AdMediation::LoadInterstitial() {
    Monetisation::AdsSdk& ads = sdk();
    if (!ads.IsInterstitialReady()) ads.LoadInterstitial();
}

bool AdMediation::IsInterstitialReachFrequency() const {
    // With Interstitial 60 and a last close at 100 s, 160 s gives 0 and is still too early; 160.5
    // s gives -0.5 and passes.
    return AdsFrequency.Interstitial - (Now() - InterSeenTime) < 0;
}

void AdMediation::UpdateInterSeenTime() {
    InterSeenTime = Now();
}

void AdMediation::InterstitialAdClosed() {
    SendEvent(std::string(EventsDef::CLOSED_INTERSTITIAL));
    Nubrisk::Logger::Important("[Ad Mediation]InterstitialAdClosed");
    isShowingInterstitial = false;
}

void AdMediation::InterstitialAdShowFailed(const std::string& error) {
    Nubrisk::Logger::Error(error, INTERSTITIAL_TAG);
    isShowingInterstitial = false;
}

void AdMediation::InterstitialAdLoadedFailed(const std::string& error) {
    Nubrisk::Logger::Error(error, INTERSTITIAL_TAG);
    interstitalRetryCount += 1;
    double delay = AdsFrequency.RetryTime;
    // With NumOfRetry 3, three failures in a row wait RetryTime and the fourth waits WaitingTime.
    // ShowInterstitial also sets the count back to zero.
    if (interstitalRetryCount > AdsFrequency.NumOfRetry) {
        interstitalRetryCount = 0;
        delay = AdsFrequency.WaitingTime;
    }
    StartRoutine(ReloadAfter(delay, false));
}

// Rewarded video.

void AdMediation::SetupRewardedVideo() {
    // No load is asked for here, unlike in the other two set-ups: AdNetworkStandIn loads rewarded
    // videos by itself from Init on.
    if (isRewardedVideoSetup) return;
    isRewardedVideoSetup = true;
    Monetisation::AdsSdk& ads = sdk();
    engine::Ref<AdMediation> self(this);
    ads.onRewardedVideoAvailabilityChanged.Add([self](bool available) {
        if (self) self->RewardedVideoAvailabilityChanged(available);
    });
    ads.onRewardedVideoClosed.Add([self] {
        if (self) self->RewardedVideoAdClosed();
    });
    ads.onRewardedVideoRewarded.Add([self](const std::string& placement) {
        if (self) self->RewardedVideoAdRewarded(placement);
    });
    ads.onRewardedVideoClicked.Add([self](const std::string&) {
        if (self) SendEvent(std::string(EventsDef::CLICKED_REWARDED_VIDEO));
    });
    ads.onRewardedVideoOpened.Add([self] {
        if (self) self->RewardedVideoAdOpened();
    });
}

bool AdMediation::IsRewardedVideoReady() {
    return sdk().IsRewardedVideoAvailable();
}

void AdMediation::RegisterRewardedLoadedCallback(uint64_t token, Callback callback) {
    // A token already listed keeps its first callback; the new one is dropped.
    auto listed = std::find_if(rewardedVideoLoadedCallback.begin(), rewardedVideoLoadedCallback.end(),
                               [token](const auto& entry) { return entry.first == token; });
    if (listed == rewardedVideoLoadedCallback.end())
        rewardedVideoLoadedCallback.emplace_back(token, std::move(callback));
}

void AdMediation::UnRegisterRewardedLoadedCallback(uint64_t token) {
    std::erase_if(rewardedVideoLoadedCallback, [token](const auto& entry) { return entry.first == token; });
}

void AdMediation::TriggerRewardedLoadedCallback() {
    // A callback may unregister itself (its view unloading): walk a copy.
    auto callbacks = rewardedVideoLoadedCallback;
    for (auto& entry : callbacks)
        if (entry.second) entry.second();
}

void AdMediation::ShowRewardedVideo(RewardedCallback rewardedCallback, Callback closedCallback) {
    if (isRewardedVideoShowing) return;
    if (IsRewardedVideoReady()) {
        if (LoadingEvent) LoadingEvent->Raise(true);
        rewardedVideoCallback = std::move(rewardedCallback);
        rewardedVideoClosedCallback = std::move(closedCallback);
        // The flags are set before the routine starts and the SDK is called. AdNetworkStandIn can
        // raise the closed event from inside ShowRewardedVideo, and that has to clear a flag
        // already set, or the routine would wait for a close that has passed.
        isRewardedVideoShowing = true;
        isRewardedCallbackReturn = false;
        if (waitingRewardedVideo) StopRoutine(waitingRewardedVideo);
        waitingRewardedVideo = StartRoutine(WaitRewardedVideo());
        sdk().ShowRewardedVideo();
        return;
    }
    if (closedCallback) closedCallback();
}

engine::Routine AdMediation::WaitRewardedVideo() {
    while (isRewardedVideoShowing) co_await engine::NextFrame();
    // The close is reported without waiting for the reward, which AdNetworkStandIn raises after
    // the close and only for a video watched to the end.
    if (rewardedVideoClosedCallback) {
        Callback closed = std::move(rewardedVideoClosedCallback);
        rewardedVideoClosedCallback = nullptr;
        closed();
    }
    while (!isRewardedCallbackReturn) co_await engine::NextFrame();
    if (rewardedVideoCallback) {
        RewardedCallback rewarded = std::move(rewardedVideoCallback);
        rewardedVideoCallback = nullptr;
        rewarded(1, "rewardedVideo");
    }
    if (LoadingEvent) LoadingEvent->Raise(false);
    waitingRewardedVideo = {};
}

void AdMediation::RewardedVideoAvailabilityChanged(bool available) {
    SendEvent(std::string(EventsDef::REWARDED_AVAILABILITY), available ? "True" : "False");
    // The registered callbacks hear only of a video becoming available, not of one being used up.
    if (!available) return;
    SendEvent(std::string(EventsDef::LOADED_REWARDED_VIDEO));
    TriggerRewardedLoadedCallback();
}

void AdMediation::RewardedVideoAdClosed() {
    SendEvent(std::string(EventsDef::CLOSED_REWARDED_VIDEO));
    isRewardedVideoShowing = false;
}

void AdMediation::RewardedVideoAdRewarded(const std::string&) {
    SendEvent(std::string(EventsDef::REWARD_RECEIVED));
    // WaitRewardedVideo hands out the reward once this is set. ShowRewardedVideo clears it, so an
    // earlier video's reward does not count for a new one.
    isRewardedCallbackReturn = true;
}

void AdMediation::RewardedVideoAdOpened() {
    // Makes the next ShowInterstitial pass its advert over.
    isShowVideoRewarded = true;
    Nubrisk::Logger::Important("Rewarded Video Showed", TAG);
    SendEvent(std::string(EventsDef::IMPRESSION_REWARDED));
}

// Pause.

void AdMediation::OnApplicationPause(bool isPaused) {
    isAppPaused = isPaused;
    Monetisation::AdsSdk& ads = sdk();
    ads.OnApplicationPause(isPaused);
    if (!shouldShowBanner) return;
    // On pause the SDK is told directly, because this class's own HideBanner would clear
    // shouldShowBanner and keep the banner from coming back on resume.
    if (isPaused)
        ads.HideBanner();
    else
        ShowBanner();
}

// Start-up.

AdMediation* AdMediation::GetOrCreate() {
    if (AdMediation* ads = Instance()) return ads;
    return engine::Entity::Create("AdMediation")->AddComponent<AdMediation>();
}

AdMediation* AdMediation::SetUp(const std::string& key) {
    AdMediation* ads = GetOrCreate();
    ads->Initialize(key);
    // If the load begun by Initialize has not finished, this only records the wish, and
    // BannerLoadedCallback shows the banner.
    ads->ShowBanner();
    return ads;
}
