/*
 * Simulates a native-ad network on the frame loop. CreateAd hands out an ad that stays idle until
 * its LoadAd sets a due time; a persistent clock component then calls Tick each frame, which marks
 * due ads as loaded or fails them through their events. The caller owns the ad: the network keeps
 * only weak pointers, so an ad dropped or released before its time is never answered.
 */
#include "monetisation/NativeAdStandIn.h"

#include "localisation/Localization.h"

#include <array>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/core/Fields.h"
#include "engine/core/Preferences.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"

namespace Monetisation {

namespace {

// The advertiser's name as is; the other texts are ids of the player's language, as a network serves them.
struct Creative {
    const char* advertiser;
    const char* social;
    const char* body;
    const char* action;
};

constexpr std::array<Creative, 3> kCreatives{{
    {"SpitChain", "NATIVE_AD_SPITCHAIN_SOCIAL", "NATIVE_AD_SPITCHAIN_BODY", "NATIVE_AD_SPITCHAIN_ACTION"},
    {"Glyph Strike", "NATIVE_AD_GLYPHSTRIKE_SOCIAL", "NATIVE_AD_GLYPHSTRIKE_BODY",
     "NATIVE_AD_GLYPHSTRIKE_ACTION"},
    {"Portal Glyph", "NATIVE_AD_PORTALGLYPH_SOCIAL", "NATIVE_AD_PORTALGLYPH_BODY",
     "NATIVE_AD_PORTALGLYPH_ACTION"},
}};

// Runs the stand-in's loads on the frame loop.
class NativeAdClock : public engine::Component {
public:
    void Update() override {
        // The cast yields null when another SDK is registered in this one's place, and the clock
        // then does nothing.
        if (auto* sdk = dynamic_cast<NativeAdStandIn*>(&engine::Sdks::Get<NativeAdsSdk>()))
            sdk->Tick(engine::Time::realtimeSinceStartup);
    }
};

}  // namespace

ZP_COMPONENT(NativeAdClock, "Monetisation.NativeAdClock") {}

class NativeAdStandIn::Ad final : public NativeAd {
public:
    // Negative until LoadAd is called, and Tick leaves such an ad waiting. With a latency of 1, a
    // load asked for at 10.0 is due at 11.0.
    double readyAt = -1;
    bool loaded = false;
    bool released = false;
    std::vector<std::pair<engine::Ref<engine::Button>, uint64_t>> hooks;

    void RegisterGameObject(engine::Entity*) override {}
    void LoadAd() override {
        readyAt = engine::Time::realtimeSinceStartup + engine::Preferences::GetFloat("native_ads_latency", 1);
    }
    bool IsValid() const override { return loaded && !released; }
    void RegisterForInteraction(const std::vector<engine::Entity*>& widgets, engine::Camera*) override {
        // Drops the earlier listeners first, so registering again cannot make one tap raise two
        // clicks.
        Unhook();
        for (engine::Entity* widget : widgets) {
            auto* button = widget ? widget->GetComponent<engine::Button>() : nullptr;
            if (!button) continue;
            auto token = button->onClick.AddListener([this] {
                if (!released) onClicked.Raise();
            });
            hooks.emplace_back(engine::Ref<engine::Button>(button), token);
        }
        // Registration counts as the impression, so each call raises it again, even with no usable
        // widget.
        if (!released) onWillLogImpression.Raise();
    }
    void Release() override {
        released = true;
        Unhook();
    }
    // The button listeners capture a raw pointer to this ad, so they must be gone before it is.
    ~Ad() override { Unhook(); }

private:
    void Unhook() {
        for (auto& [button, token] : hooks)
            if (button) button->onClick.Remove(token);
        hooks.clear();
    }
};

NativeAdStandIn::~NativeAdStandIn() = default;

void NativeAdStandIn::Install() {
    engine::Sdks::Register<NativeAdsSdk>([] { return std::make_unique<NativeAdStandIn>(); });
}

std::shared_ptr<NativeAd> NativeAdStandIn::CreateAd(std::string_view) {
    auto ad = std::make_shared<Ad>();
    // Ads take the creatives in turn: the first three get entries 0, 1 and 2, and the fourth gets
    // 0 again.
    const Creative& creative = kCreatives[made_++ % kCreatives.size()];
    ad->advertiserName = creative.advertiser;
    ad->socialContext = Localization::GetTextWithID(creative.social);
    ad->body = Localization::GetTextWithID(creative.body);
    ad->sponsoredTranslation = Localization::GetTextWithID("AD_SPONSORED");
    ad->callToAction = Localization::GetTextWithID(creative.action);
    loading_.push_back(ad);
    EnsureClock();
    return ad;
}

void NativeAdStandIn::EnsureClock() {
    if (hasClock_) return;
    hasClock_ = true;
    engine::Entity* clock = engine::Entity::Create("NativeAdNetwork");
    clock->AddComponent<NativeAdClock>();
    // The clock is made only once, so it has to outlive scene changes or later loads would never
    // be answered.
    engine::Entity::DontDestroyOnLoad(clock);
}

void NativeAdStandIn::Tick(double now) {
    std::vector<std::shared_ptr<Ad>> due;
    for (auto it = loading_.begin(); it != loading_.end();) {
        auto ad = it->lock();
        if (!ad || ad->released) {
            it = loading_.erase(it);
        } else if (ad->readyAt >= 0 && now >= ad->readyAt) {
            due.push_back(ad);
            it = loading_.erase(it);
        } else {
            ++it;
        }
    }
    // Events are raised only after the walk, because a handler may call CreateAd, which appends to
    // loading_ and would invalidate the iterator.
    for (auto& ad : due) {
        if (engine::Preferences::GetInt("native_ads_fail", 0) == 1) {
            ad->onFailed.Raise("No fill (stand-in)");
            continue;
        }
        // Set before the events so that IsValid already holds inside their handlers.
        ad->loaded = true;
        ad->onMediaDownloaded.Raise();
        ad->onLoaded.Raise();
    }
}

}  // namespace Monetisation

namespace {
[[maybe_unused]] const engine::Sdks::Registrar<Monetisation::NativeAdsSdk> kRegistered([] {
    return std::make_unique<Monetisation::NativeAdStandIn>();
});
}  // namespace
