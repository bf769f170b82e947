#pragma once
// Boot over the game view's test world, with the start-up's services replaced by hooks that answer when the
// test says and count how often they are asked.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/Boot.h"
#include "core/BootServices.h"
#include "engine/core/AppLifecycle.h"
#include "engine/core/Entity.h"
#include "engine/core/Time.h"
#include "tests/core/GameViewFixture.h"

class BootFixture : public GameViewFixture {
protected:
    void SetUp() override {
        GameViewFixture::SetUp();
        BootServices::Reset();
        Boot::levelsOverride.reset();
        Boot::splashSeconds = Boot::MIN_SPLASH_SECONDS;
        events.clear();
        calls.clear();
        offlineForced.reset();
    }
    void TearDown() override {
        BootServices::WireLinkedServices();
        Boot::levelsOverride.reset();
        Boot::splashSeconds = Boot::MIN_SPLASH_SECONDS;
        GameViewFixture::TearDown();
    }

    struct Event {
        std::string name;
        std::optional<std::string> value;
        bool splashShown = false;  // the splash was on the stack when the event was sent
    };

    // Hooks that record every call; the configuration comes `configAt` seconds after the start (at once when
    // the start-up asks later).
    void FakeServices(bool online, double configAt = 0) {
        auto& hooks = BootServices::Get();
        hooks.isInternetConnected = [online] { return online; };
        hooks.sendEvent = [this](const std::string& name, const std::optional<std::string>& value) {
            events.push_back({name, value, SplashShown()});
        };
        hooks.requestUserId = [this](const Nubrisk::GameInfo&,
                                     BootServices::IdCallback done) -> engine::Routine {
            ++calls["requestUserId"];
            done("uid-1");
            co_return;
        };
        hooks.checkNewVersion = [this](const Nubrisk::GameInfo&) { ++calls["checkNewVersion"]; };
        hooks.checkNewConfig = [this](const Nubrisk::GameInfo&, BootServices::ConfigCallback) {
            ++calls["checkNewConfig"];
        };
        auto config = [this] {
            Nubrisk::GameConfig c;
            c.cfgId = "cfg-test";
            c.levelsData = configLevels;
            c.debugCode = "SOS";
            c.pushNotificationMinLevel = 4;
            return c;
        };
        hooks.loadRemoteConfig = [this, configAt, config](
                                     const Nubrisk::GameInfo&,
                                     BootServices::ConfigCallback done) -> engine::Routine {
            ++calls["loadRemoteConfig"];
            while (SinceStart() < configAt - 1e-6) co_await engine::NextFrame();
            done(config());
        };
        hooks.loadOfflineConfig = [this, configAt, config](BootServices::ConfigCallback done,
                                                           bool force) -> engine::Routine {
            ++calls["loadOfflineConfig"];
            offlineForced = force;
            while (SinceStart() < configAt - 1e-6) co_await engine::NextFrame();
            done(config());
        };
    }

    // A Boot that reads the shipped build settings, woken the way the start-up scene wakes it.
    Boot* MakeBoot(std::string gameInfoPath = "GameInfo.json") {
        engine::Entity* e = engine::Entity::Create("Boot");
        e->SetActive(false);
        Boot* made = e->AddComponent<Boot>();
        made->gameInfoPath = std::move(gameInfoPath);
        e->SetActive(true);
        return made;
    }

    // Seconds of the run clock since the routine's step 2.
    double SinceStart() const { return engine::Time::realtimeSinceStartup - boot->startLoadingTime; }

    bool SplashShown() const { return manager && manager->GetActiveView<UIView>(UILayer::OVERLAY); }

    int EventCount(const std::string& name) const {
        int n = 0;
        for (auto& e : events) n += e.name == name;
        return n;
    }

    std::vector<std::string> configLevels{"RidgeGlide_1", "Level_B"};
    std::vector<Event> events;
    std::map<std::string, int> calls;
    std::optional<bool> offlineForced;
    Boot* boot = nullptr;
};
