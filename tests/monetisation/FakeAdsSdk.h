#pragma once
// An ad SDK the test drives by hand: it records what the wrapper asks of it, and the test raises its events.
// A fixture puts it in place of the stand-in and gives each test a fresh AdMediation.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Entity.h"
#include "engine/core/SceneManager.h"
#include "engine/device/Sdks.h"
#include "monetisation/AdMediation.h"
#include "monetisation/AdNetworkStandIn.h"
#include "monetisation/AdsSdk.h"
#include "tests/support/EngineFixture.h"

class FakeAdsSdk final : public Monetisation::AdsSdk {
public:
    std::string_view name() const override { return "fake"; }
    void SetClientSideCallbacks(bool) override {}
    void Init(std::string_view key) override { initKey = std::string(key); }
    void ShouldTrackNetworkState(bool) override {}
    void SetUserId(std::string_view id) override { userId = std::string(id); }
    void OnApplicationPause(bool p) override { paused = p; }
    void LoadBanner() override { ++bannerLoads; }
    void DisplayBanner() override {
        ++bannerDisplays;
        bannerOnScreen = true;
    }
    void HideBanner() override { bannerOnScreen = false; }
    void LoadInterstitial() override { ++interstitialLoads; }
    bool IsInterstitialReady() override { return interstitialReady; }
    void ShowInterstitial() override {
        ++interstitialShows;
        interstitialReady = false;
    }
    bool IsRewardedVideoAvailable() override { return rewardedAvailable; }
    void ShowRewardedVideo() override { ++rewardedShows; }

    std::string initKey;
    std::string userId;
    bool paused = false;
    int bannerLoads = 0;
    int bannerDisplays = 0;
    bool bannerOnScreen = false;
    int interstitialLoads = 0;
    bool interstitialReady = true;
    int interstitialShows = 0;
    bool rewardedAvailable = false;
    int rewardedShows = 0;
};

class AdMediationFixture : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Sdks::Register<Monetisation::AdsSdk>([] { return std::make_unique<FakeAdsSdk>(); });
        AdMediation::trackingSink = [this](const std::string& name, const std::string& value) {
            events.push_back(value.empty() ? name : name + " " + value);
        };
        engine::World::Get().scenes().CreateScene("Ads");
        ads = engine::Entity::Create("AdMediation")->AddComponent<AdMediation>();
        sdk = &static_cast<FakeAdsSdk&>(engine::Sdks::Get<Monetisation::AdsSdk>());
    }
    void TearDown() override {
        AdMediation::trackingSink = nullptr;
        EngineTest::TearDown();
        // Later suites of the same program get the desktop network back.
        Monetisation::AdNetworkStandIn::Install();
    }
    // Game time and the real-time clock move together (headless).
    void Seconds(double s, float dt = 0.25f) {
        int n = static_cast<int>(s / dt + 0.5);
        Frames(n, dt);
    }
    int Count(const std::string& event) const {
        return static_cast<int>(std::count(events.begin(), events.end(), event));
    }

    AdMediation* ads = nullptr;
    FakeAdsSdk* sdk = nullptr;
    std::vector<std::string> events;
};
