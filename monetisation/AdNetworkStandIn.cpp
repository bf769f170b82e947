/*
 * Plays the part of an ad network inside the game: a load is only a wait with a random outcome,
 * and the adverts are house ads copied from templates. AdNetworkClock, on a persistent root
 * entity, drives Tick, which moves the banner, interstitial and rewarded slots from LOADING to
 * READY or back to NONE and raises the matching AdsSdk event. Showing an advert puts an AdOverlay
 * on screen, whose buttons come back through OverlayClosed and OverlayClicked. Init has to run
 * first, as loads and Tick do nothing before it. Preferences set the waits, the failures and the
 * advert lengths.
 */
#include "monetisation/AdNetworkStandIn.h"

#include "localisation/Localization.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "engine/core/AppLifecycle.h"
#include "engine/core/DevConsole.h"
#include "engine/core/Entity.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Prefabs.h"
#include "engine/core/Preferences.h"
#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

ZP_ENUM(Monetisation::AdOverlay::Kind, "Monetisation.AdOverlay.Kind") {
    e.Value("BANNER", Monetisation::AdOverlay::Kind::BANNER);
    e.Value("INTERSTITIAL", Monetisation::AdOverlay::Kind::INTERSTITIAL);
    e.Value("REWARDED_VIDEO", Monetisation::AdOverlay::Kind::REWARDED_VIDEO);
}

ZP_COMPONENT(Monetisation::AdOverlay, "Monetisation.AdOverlay") {
    type.Field("kind", &Monetisation::AdOverlay::kind);
    type.Field("closeButton", &Monetisation::AdOverlay::closeButton);
    type.Field("countdown", &Monetisation::AdOverlay::countdown);
    type.Field("countdownBack", &Monetisation::AdOverlay::countdownBack);
    type.Field("progress", &Monetisation::AdOverlay::progress);
    type.Field("rewardBadge", &Monetisation::AdOverlay::rewardBadge);
    type.Field("title", &Monetisation::AdOverlay::title);
    type.Field("tagline", &Monetisation::AdOverlay::tagline);
    type.Field("art", &Monetisation::AdOverlay::art);
    type.Field("backdrop", &Monetisation::AdOverlay::backdrop);
    type.Method("OnClosePressed", &Monetisation::AdOverlay::OnClosePressed);
    type.Method("OnCreativePressed", &Monetisation::AdOverlay::OnCreativePressed);
}

ZP_COMPONENT(Monetisation::AdNetworkClock, "Monetisation.AdNetworkClock") {}

namespace Monetisation {
namespace {

constexpr std::string_view TAG = "[Ad Network]";
constexpr std::string_view BANNER_TEMPLATE = "Resources/UI/Ads/Banner";
constexpr std::string_view INTERSTITIAL_TEMPLATE = "Resources/UI/Ads/Interstitial";
constexpr std::string_view REWARDED_TEMPLATE = "Resources/UI/Ads/RewardedVideo";
// A rewarded video that failed to load is tried again by the network itself after this long.
constexpr float REWARDED_RETRY = 30;

// House ads: the game's modes, each with its own colours.
struct Creative {
    const char* title;
    const char* tagline;  // a text id
    engine::Color backdrop;
    engine::Color art;
};
const std::array<Creative, 7> kCreatives = {{
    {"SPITCHAIN", "AD_TAGLINE_SPITCHAIN", {0.16f, 0.32f, 0.12f, 1}, {0.55f, 0.82f, 0.31f, 1}},
    {"GLYPHSTRIKE", "AD_TAGLINE_GLYPHSTRIKE", {0.30f, 0.12f, 0.12f, 1}, {0.62f, 0.80f, 0.42f, 1}},
    {"PORTALGLYPH", "AD_TAGLINE_PORTALGLYPH", {0.20f, 0.12f, 0.34f, 1}, {0.56f, 0.86f, 0.50f, 1}},
    {"BULLETDODGE", "AD_TAGLINE_BULLETDODGE", {0.12f, 0.20f, 0.32f, 1}, {0.50f, 0.78f, 0.36f, 1}},
    {"LATCHPUZZLE", "AD_TAGLINE_LATCHPUZZLE", {0.32f, 0.22f, 0.10f, 1}, {0.58f, 0.84f, 0.34f, 1}},
    {"PATHDRAW", "AD_TAGLINE_PATHDRAW", {0.10f, 0.28f, 0.28f, 1}, {0.60f, 0.88f, 0.40f, 1}},
    {"OUTBREAKBOARD", "AD_TAGLINE_OUTBREAKBOARD", {0.26f, 0.10f, 0.22f, 1}, {0.52f, 0.80f, 0.30f, 1}},
}};

float Setting(std::string_view key, float fallback, float lo, float hi) {
    float value = engine::Preferences::GetFloat(key, fallback);
    // Written as a negation so that NaN, for which both comparisons are false, also falls back.
    // Both limits are allowed: for ads_fail_rate, 1 is kept, while 1.5 gives a warning and 0.
    if (!(value >= lo && value <= hi)) {
        engine::Log::Warning(
            fmt::format("{} setting {} = {} is out of range; using {}", TAG, key, value, fallback));
        return fallback;
    }
    return value;
}
float FillLatency() {
    return Setting("ads_fill_latency", 1.0f, 0.0f, 3600.0f);
}
float FailRate() {
    return Setting("ads_fail_rate", 0.0f, 0.0f, 1.0f);
}
bool Silent() {
    // Read on each tick of a load: turning it on freezes a running load, which later goes on with
    // the wait it had left.
    return engine::Preferences::GetInt("ads_silent", 0) != 0;
}

// Constructing this static object hands the factory to engine::Sdks, so no call is needed. Nothing
// reads the name, hence maybe_unused.
[[maybe_unused]] const engine::Sdks::Registrar<AdsSdk> kRegistered([] {
    return std::unique_ptr<AdsSdk>(std::make_unique<AdNetworkStandIn>());
});

}  // namespace

// The overlay.

void AdOverlay::Begin(AdNetworkStandIn* network, float length) {
    network_ = network;
    duration = length;
    elapsed = 0;
    // A length of 0 is finished at once: the banner starts this way, and an interstitial with
    // ads_close_delay 0 has its close button from the start.
    finished = length <= 0;
    // Only an interstitial hides its close button until the time is up. A rewarded video can be
    // closed early, at the price of the reward.
    if (closeButton) closeButton->entity().SetActive(kind != Kind::INTERSTITIAL || finished);
    if (countdown) countdown->fillAmount = 1;
    if (progress) progress->fillAmount = 0;
    if (rewardBadge) rewardBadge->SetActive(false);
}

void AdOverlay::Update() {
    // Adverts stand still while the app is away, as videos do.
    if (kind == Kind::BANNER || finished || engine::AppLifecycle::paused()) return;
    // Unscaled time keeps the advert running while the game clock is stopped, and the min makes
    // the last share exactly 1. At 2.5 s of 10, the countdown is 0.75 full and the progress 0.25.
    elapsed = std::min(duration, elapsed + engine::Time::unscaledDeltaTime);
    float share = duration > 0 ? elapsed / duration : 1;
    if (countdown) countdown->fillAmount = 1 - share;
    if (progress) progress->fillAmount = share;
    if (elapsed < duration) return;
    finished = true;
    if (closeButton) closeButton->entity().SetActive(true);
    if (countdown) countdown->entity().SetActive(false);
    if (countdownBack) countdownBack->SetActive(false);
    if (rewardBadge && kind == Kind::REWARDED_VIDEO) rewardBadge->SetActive(true);
}

void AdOverlay::OnClosePressed() {
    if (network_) network_->OverlayClosed(*this);
}

void AdOverlay::OnCreativePressed() {
    if (network_) network_->OverlayClicked(*this);
}

void AdNetworkClock::Update() {
    if (network) network->Tick(engine::Time::unscaledDeltaTime);
}

// The network.

AdNetworkStandIn::AdNetworkStandIn() : random_(static_cast<uint64_t>(engine::Random::Range(0, 0x7fffffff))) {}

AdNetworkStandIn::~AdNetworkStandIn() {
    // The overlays and the clock point back at this network, so the links are cut before it goes.
    // A clock that still gets an Update finds null and does nothing.
    if (AdOverlay* o = bannerOverlay_.Get()) o->Detach();
    if (AdOverlay* o = fullScreen_.Get()) o->Detach();
    if (engine::Entity* root = root_.Get()) {
        if (auto* clock = root->GetComponent<AdNetworkClock>()) clock->network = nullptr;
        engine::Entity::Destroy(root);
    }
}

void AdNetworkStandIn::Install() {
    engine::Sdks::Register<AdsSdk>(
        [] { return std::unique_ptr<AdsSdk>(std::make_unique<AdNetworkStandIn>()); });
}

void AdNetworkStandIn::RegisterConsoleCommands() {
    // Debug mode makes its console right after asking for the adverts to go off: wait for it.
    engine::Routines::Get().Start([]() -> engine::Routine {
        // Gives up after 10 frames without a console. The lambda captures nothing, so the routine
        // can run on after the lambda itself is gone.
        for (int frame = 0; frame < 10 && !engine::DevConsole::Active(); ++frame)
            co_await engine::NextFrame();
        engine::DevConsole* console = engine::DevConsole::Active();
        if (!console) co_return;
        console->RegisterCommand("ads_fail_rate", 1, 1, "Share of advert loads that fail (0..1)",
                                 [](const std::vector<engine::CommandArg>& args) {
                                     // The value is used only after the IsFloat test, and the
                                     // negated range also rejects NaN. FailRate reads the stored
                                     // preference when a load is settled, so a new rate also
                                     // applies to a load already running.
                                     float rate = args[0].Float();
                                     if (!args[0].IsFloat() || !(rate >= 0 && rate <= 1)) {
                                         engine::Log::Error("ads_fail_rate: expected a number from 0 to 1");
                                         return;
                                     }
                                     engine::Preferences::SetFloat("ads_fail_rate", rate);
                                     engine::Log::Info(fmt::format("{} fail rate {}", TAG, rate));
                                 });
        console->RegisterCommand("ads_silent", 1, 1, "1: advert loads never answer; 0: they do",
                                 [](const std::vector<engine::CommandArg>& args) {
                                     engine::Preferences::SetInt("ads_silent", args[0].Int() != 0 ? 1 : 0);
                                     engine::Log::Info(fmt::format("{} silent {}", TAG, args[0].Int() != 0));
                                 });
        console->RegisterCommand(
            "ads_status", 0, 0, "What the ad network has ready", [](const std::vector<engine::CommandArg>&) {
                AdsSdk& ads = engine::Sdks::Get<AdsSdk>();
                engine::Log::Info(fmt::format("{} {}: interstitial {}, rewarded video {}, fail rate {}", TAG,
                                              ads.name(), ads.IsInterstitialReady() ? "ready" : "not ready",
                                              ads.IsRewardedVideoAvailable() ? "available" : "not available",
                                              FailRate()));
            });
    }());
}

void AdNetworkStandIn::Init(std::string_view appKey) {
    if (initialised_) return;
    initialised_ = true;
    engine::Log::Info(fmt::format("{} initialised ({} key)", TAG, appKey.empty() ? "no" : "with a"));
    paused_ = engine::AppLifecycle::paused();
    Root();
    // Rewarded videos load without being asked; the banner and the interstitial wait for their
    // Load calls.
    StartLoad(rewarded_);
}

void AdNetworkStandIn::SetUserId(std::string_view userId) {
    engine::Log::Info(fmt::format("{} user {}", TAG, userId));
}

engine::Entity* AdNetworkStandIn::Root() {
    // Made on first use, and again if the entity has been destroyed since. Init calls this because
    // the clock sits on the root: without it there is no Tick.
    if (engine::Entity* root = root_.Get()) return root;
    engine::Entity* root = engine::Entity::Create(ROOT_NAME);
    auto* rect = root->AddComponent<engine::RectTransform>();
    rect->anchorMin = {0, 0};
    rect->anchorMax = {1, 1};
    rect->sizeDelta = {0, 0};
    auto* canvas = root->AddComponent<engine::Canvas>();
    canvas->sortingOrder = SORTING_ORDER;
    root->AddComponent<AdNetworkClock>()->network = this;
    // Keeps the clock and the overlays through scene changes, so a running load or advert is not
    // lost.
    engine::Entity::DontDestroyOnLoad(root);
    root_ = root;
    return root;
}

void AdNetworkStandIn::StartLoad(Slot& slot) {
    slot.state = State::LOADING;
    slot.wait = FillLatency();
}

bool AdNetworkStandIn::Advance(Slot& slot, float dt, bool& failed) {
    // The result is true only on the tick that settles a load. failed is written only then, so
    // callers must not read it after false.
    if (slot.state != State::LOADING || Silent()) return false;
    // With a wait of 1.0 and ticks of 0.4 the rest goes 0.6, 0.2, -0.2, so the third tick settles
    // the load.
    slot.wait -= dt;
    if (slot.wait > 0) return false;
    std::uniform_real_distribution<float> draw(0.0f, 1.0f);
    // The draw lies in [0, 1), so with the strict comparison a rate of 0 lets no load fail and a
    // rate of 1 fails all of them.
    failed = draw(random_) < FailRate();
    slot.state = failed ? State::NONE : State::READY;
    return true;
}

void AdNetworkStandIn::Tick(float dt) {
    if (paused_ || !initialised_) return;
    bool failed = false;
    // Advance has already set the slot's state when an event is raised, so a handler may ask for a
    // new load at once.
    if (Advance(banner_, dt, failed)) {
        if (failed) {
            onBannerLoadFailed.Raise("No fill for the banner (stand-in)");
        } else {
            ApplyBanner();
            onBannerLoaded.Raise();
        }
    }
    if (Advance(interstitial_, dt, failed)) {
        if (failed)
            onInterstitialLoadFailed.Raise("No fill for the interstitial (stand-in)");
        else
            onInterstitialReady.Raise();
    }
    if (rewarded_.state == State::NONE) {
        // The network reloads rewarded videos itself.
        rewarded_.wait -= dt;
        // After a failed load the 30 s of REWARDED_RETRY pass first and then the fill latency:
        // with the default 1 s, the next answer comes about 31 s later.
        if (rewarded_.wait <= 0) StartLoad(rewarded_);
    } else if (Advance(rewarded_, dt, failed)) {
        if (failed)
            rewarded_.wait = REWARDED_RETRY;
        else
            onRewardedVideoAvailabilityChanged.Raise(true);
    }
}

// Copies a template under the root and dresses it as a house ad. A copy without an AdOverlay is
// destroyed again; the caller then gets null and has to report the failure through its own events.
AdOverlay* AdNetworkStandIn::Open(std::string_view templatePath, AdOverlay::Kind kind) {
    engine::Entity* templ = engine::Prefabs::Load(templatePath);
    AdOverlay* overlay = nullptr;
    if (templ) {
        engine::Entity* copy = engine::Entity::Instantiate(*templ, Root());
        overlay = copy->GetComponent<AdOverlay>();
        if (!overlay) engine::Entity::Destroy(copy);
    }
    if (!overlay) {
        engine::Log::Error(
            fmt::format("{} the advert template {} is missing or holds no overlay", TAG, templatePath));
        return nullptr;
    }
    overlay->kind = kind;
    Dress(*overlay);
    return overlay;
}

void AdNetworkStandIn::Dress(AdOverlay& overlay) {
    const Creative& creative = kCreatives[creative_];
    // Steps by 1 or 2 with wrap-around, so two adverts in a row differ: from index 5 the next is
    // 6, or (5 + 2) % 7 = 0.
    creative_ = (creative_ + 1 + std::uniform_int_distribution<size_t>(0, 1)(random_)) % kCreatives.size();
    if (overlay.title) overlay.title->SetText(creative.title);
    if (overlay.tagline) overlay.tagline->SetText(Localization::GetTextWithID(creative.tagline));
    if (overlay.backdrop) overlay.backdrop->color = creative.backdrop;
    if (overlay.art) overlay.art->color = creative.art;
}

// Banner.

void AdNetworkStandIn::LoadBanner() {
    // A ready banner may be loaded anew; a load already running is left alone, so its wait does
    // not start over.
    if (!initialised_ || banner_.state == State::LOADING) return;
    StartLoad(banner_);
}

void AdNetworkStandIn::DisplayBanner() {
    bannerWanted_ = true;
    ApplyBanner();
}

void AdNetworkStandIn::HideBanner() {
    bannerWanted_ = false;
    ApplyBanner();
}

void AdNetworkStandIn::ApplyBanner() {
    // The wish and the finished load may come in either order, so DisplayBanner, HideBanner and
    // Tick all end up here and the banner shows once both hold.
    bool show = bannerWanted_ && banner_.state == State::READY;
    AdOverlay* overlay = bannerOverlay_.Get();
    if (show && !overlay) {
        // Made on the first show and afterwards only switched on and off, so it keeps the house ad
        // that Open gave it.
        overlay = Open(BANNER_TEMPLATE, AdOverlay::Kind::BANNER);
        if (!overlay) return;
        overlay->Begin(this, 0);
        bannerOverlay_ = overlay;
    }
    if (overlay) overlay->entity().SetActive(show);
}

bool AdNetworkStandIn::bannerOnScreen() const {
    AdOverlay* overlay = bannerOverlay_.Get();
    return overlay && overlay->entity().activeInHierarchy();
}

// Interstitial and rewarded video.

void AdNetworkStandIn::LoadInterstitial() {
    // Starts only from NONE: a ready interstitial is not thrown away, and one on screen is not
    // disturbed.
    if (!initialised_ || interstitial_.state != State::NONE) return;
    StartLoad(interstitial_);
}

void AdNetworkStandIn::ShowInterstitial() {
    // One full-screen advert at a time: fullScreen_ is shared with the rewarded video. An
    // interstitial refused because of that stays ready.
    if (interstitial_.state != State::READY || fullScreen_) {
        onInterstitialShowFailed.Raise("No interstitial ready to show (stand-in)");
        return;
    }
    AdOverlay* overlay = Open(INTERSTITIAL_TEMPLATE, AdOverlay::Kind::INTERSTITIAL);
    if (!overlay) {
        interstitial_.state = State::NONE;
        onInterstitialShowFailed.Raise("The interstitial could not be drawn (stand-in)");
        return;
    }
    interstitial_.state = State::SHOWING;
    overlay->Begin(this, Setting("ads_close_delay", 5.0f, 0.0f, 600.0f));
    // Set before the event, as OverlayClosed accepts only the overlay held here.
    fullScreen_ = overlay;
    engine::Log::Info(fmt::format("{} interstitial shown", TAG));
    onInterstitialOpened.Raise();
}

void AdNetworkStandIn::ShowRewardedVideo() {
    if (rewarded_.state != State::READY || fullScreen_) {
        // Whoever waits for the video's end hears it at once, without a reward (a video already playing
        // ends on its own).
        engine::Log::Warning(fmt::format("{} no rewarded video to show", TAG));
        if (rewarded_.state != State::SHOWING) onRewardedVideoClosed.Raise();
        return;
    }
    AdOverlay* overlay = Open(REWARDED_TEMPLATE, AdOverlay::Kind::REWARDED_VIDEO);
    if (!overlay) {
        // The video is lost; what the caller waits on still has to end.
        rewarded_.state = State::NONE;
        // Tick counts this down before the reload. Without it the old wait, already used up, would
        // start a load on the next tick.
        rewarded_.wait = REWARDED_RETRY;
        onRewardedVideoAvailabilityChanged.Raise(false);
        onRewardedVideoClosed.Raise();
        return;
    }
    rewarded_.state = State::SHOWING;
    overlay->Begin(this, Setting("ads_video_length", 10.0f, 0.0f, 600.0f));
    fullScreen_ = overlay;
    engine::Log::Info(fmt::format("{} rewarded video shown", TAG));
    onRewardedVideoAvailabilityChanged.Raise(false);
    onRewardedVideoOpened.Raise();
}

void AdNetworkStandIn::OverlayClosed(AdOverlay& overlay) {
    // A second press on an overlay already closed, or a close from a banner, ends here.
    if (&overlay != fullScreen_.Get()) return;
    // The interstitial's close button only shows after the count-down; a script may still press it early.
    if (overlay.kind == AdOverlay::Kind::INTERSTITIAL && !overlay.finished) return;
    // earned and kind are worked out before the entity is destroyed below; the code after that no
    // longer reads the overlay.
    bool earned = overlay.kind == AdOverlay::Kind::REWARDED_VIDEO && overlay.finished;
    AdOverlay::Kind kind = overlay.kind;
    overlay.Detach();
    engine::Entity::Destroy(&overlay.entity());
    // Cleared before the events, so the closed overlay does not block a handler that shows another
    // advert.
    fullScreen_ = nullptr;
    if (kind == AdOverlay::Kind::INTERSTITIAL) {
        // An interstitial is not reloaded here; AdMediation asks for the next one when its routine
        // sees the close.
        interstitial_.state = State::NONE;
        engine::Log::Info(fmt::format("{} interstitial closed", TAG));
        onInterstitialClosed.Raise();
        return;
    }
    StartLoad(rewarded_);
    engine::Log::Info(
        fmt::format("{} rewarded video closed, {}", TAG, earned ? "watched to the end" : "reward forfeited"));
    // Like the mobile networks, the reward arrives after the close.
    onRewardedVideoClosed.Raise();
    if (earned) onRewardedVideoRewarded.Raise(std::string(PLACEMENT));
}

void AdNetworkStandIn::OverlayClicked(AdOverlay& overlay) {
    // A click is only logged and reported; the overlay stays open and its countdown goes on.
    engine::Log::Info(fmt::format("{} house ad clicked: {}", TAG, overlay.title ? overlay.title->text : ""));
    switch (overlay.kind) {
        case AdOverlay::Kind::BANNER:
            onBannerClicked.Raise();
            break;
        case AdOverlay::Kind::INTERSTITIAL:
            onInterstitialClicked.Raise();
            break;
        case AdOverlay::Kind::REWARDED_VIDEO:
            onRewardedVideoClicked.Raise(std::string(PLACEMENT));
            break;
    }
}

}  // namespace Monetisation
