/*
 * Takes the app from its build settings to a ready game view, then refreshes the online data when
 * focus returns. Awake loads the settings and sets up tracking, and Start launches the StartUp
 * routine, which waits in turn for the splash, the device set-up and the configuration load before
 * it opens the game view. User ids and configurations arrive through callbacks in OnNBUIDCallback
 * and OnGameConfigResponse, which hand them to tracking, adverts, push messages and the level
 * list. Once StartUp has set isBootLoaded, a regained focus goes through
 * OnInternetConnectionResponse and feeds those same two methods.
 */
#include "core/Boot.h"

#include <fmt/format.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "audio/SoundSystem.h"
#include "core/GameApplication.h"
#include "core/GameView.h"
#include "engine/core/Application.h"
#include "engine/core/Fields.h"
#include "engine/core/Preferences.h"
#include "engine/core/Time.h"
#include "engine/device/DeviceServices.h"
#include "localisation/Localization.h"
#include "monetisation/AdMediation.h"
#include "monetisation/AttributionTracker.h"
#include "monetisation/CrossPromo.h"
#include "monetisation/PushMessagingManager.h"
#include "sdk/EventsDef.h"
#include "sdk/Logger.h"
#include "sdk/SaveString.h"
#include "ui/UIManager.h"

using Nubrisk::SDK::EventsDef;

ZP_COMPONENT(Boot, "Core.Boot") {
    type.Field("gameInfoPath", &Boot::gameInfoPath);
    type.Field("ForceTestOfflineData", &Boot::ForceTestOfflineData);
}

using Nubrisk::Logger;

namespace {

// The run's clock: the frames' real durations, so that a window's frames and a test's frames both count.
double Now() {
    return engine::Time::realtimeSinceStartup;
}

std::string TrueFalse(bool value) {
    return value ? "True" : "False";
}

// The members the start-up reads, for the log.
std::string ConfigJson(const Nubrisk::GameConfig& config) {
    // The ordered JSON type keeps insertion order, so the members appear in the log in the order
    // written here.
    nlohmann::ordered_json j = {{"cfgId", config.cfgId},
                                {"pushNotificationMinLevel", config.pushNotificationMinLevel},
                                {"debugCode", config.debugCode}};
    // A configuration without a level list logs null, which tells it apart from one with an empty
    // list, logged as [].
    j["levelsData"] =
        config.levelsData ? nlohmann::ordered_json(*config.levelsData) : nlohmann::ordered_json();
    j["adsFrequencyDef"] = config.adsFrequencyDef ? "{...}" : nullptr;
    return j.dump();
}

// The hook decides when there is one, so a test can force either answer; otherwise the device's
// own reachability counts.
bool Connected() {
    auto& hooks = BootServices::Get();
    return hooks.isInternetConnected ? hooks.isInternetConnected()
                                     : engine::DeviceServices::Get().IsNetworkReachable();
}

// An empty string means no id is kept; a missing hook gives the same answer, so callers need only
// test for empty.
std::string StoredUserId() {
    auto& hooks = BootServices::Get();
    return hooks.storedUserId ? hooks.storedUserId() : std::string();
}

}  // namespace

GameView* Boot::gameView() const {
    return gameView_.Get();
}

void Boot::Awake() {
    SingletonPersistent<Boot>::Awake();
    // A second Boot stops here, before it can load settings or set up tracking again; Start makes
    // the same check.
    if (IsDuplicate()) return;
    engine::Time::targetFrameRate = BOOT_FRAME_RATE;
    isInternetConnected = false;
    // Settings assigned beforehand win over the file. A relative path is resolved against the data
    // folder, and a failed load leaves gameInfo null for the check below.
    if (!gameInfo && !gameInfoPath.empty()) {
        std::filesystem::path file = gameInfoPath;
        if (file.is_relative()) file = std::filesystem::path(engine::Application::dataPath()) / file;
        if (auto loaded = Nubrisk::GameInfo::Load(file.string()))
            gameInfo = std::make_shared<const Nubrisk::GameInfo>(std::move(*loaded));
    }
    // Without settings hasGameInfo stays false, and both Start and OnInternetConnectionResponse
    // stop on that flag before they dereference gameInfo.
    if (!gameInfo) {
        Logger::Error(MISSING_GAME_INFO, TAG);
        return;
    }
    hasGameInfo = true;
    Nubrisk::AttributionTracker::Instance()->Init();
    if (auto& init = BootServices::Get().initTracking) init(*gameInfo);
    // The sink looks the hook up at each event, so a hook replaced later takes effect. An empty
    // value is sent as no value at all.
    AdMediation::trackingSink = [](const std::string& name, const std::string& value) {
        if (auto& send = BootServices::Get().sendEvent)
            send(name, value.empty() ? std::nullopt : std::optional<std::string>(value));
    };
}

void Boot::Start() {
    if (IsDuplicate() || !hasGameInfo) return;
    StartRoutine(StartUp());
}

// Without a tracking hook the event goes through GameView instead, where a missing value becomes
// an empty string.
void Boot::SendEvent(const std::string& name, std::optional<std::string> value) {
    if (auto& send = BootServices::Get().sendEvent)
        send(name, value);
    else
        GameView::SendEvent(name, value.value_or(""));
}

// The callback may be called long after it was handed out, so it holds a Ref rather than a bare
// pointer and drops the answer when Get returns null.
BootServices::ConfigCallback Boot::ConfigCallback() {
    return [self = engine::Ref<Boot>(this)](const Nubrisk::GameConfig& config) {
        if (Boot* boot = self.Get()) boot->OnGameConfigResponse(config);
    };
}

BootServices::IdCallback Boot::IdCallback() {
    return [self = engine::Ref<Boot>(this)](const std::string& nbuid) {
        if (Boot* boot = self.Get()) boot->OnNBUIDCallback(nbuid);
    };
}

// A coroutine spread over many frames: each co_await gives control back to the engine, so other
// callbacks can run between the steps. The order matters: tracking is set up in Awake before the
// first event, and the stored build number is replaced only after the configuration step has
// compared it.
engine::Routine Boot::StartUp() {
    // This refers to the one shared set of hooks, so a hook replaced during a wait is the one used
    // by the later steps.
    BootServices& hooks = BootServices::Get();
    engine::Ref<Boot> self = this;
    // 1. The social SDK's activation is not waited for.
    if (hooks.socialAppActive)
        hooks.socialAppActive([self] {
            if (Boot* boot = self.Get()) boot->SendEvent(std::string(EventsDef::OPEN));
        });
    // 2.
    SendEvent(std::string(EventsDef::LOADING_START));
    // Both the splash's remaining time and the reported loading time are measured from here.
    startLoadingTime = Now();
    isDeviceReady = false;
    // 3.
    GameApplication::Instance()->LoadData();
    // 4.
    engine::Ref<UIManager> manager = UIManager::Instance();
    // A zero splash time (scripted runs) shows no splash at all: its own fades would hold the start up.
    bool showSplash = splashSeconds > 0;
    if (manager && showSplash) {
        manager->PushView(SPLASH_VIEW, UILayer::OVERLAY);
        co_await manager->WaitForReady();
    } else if (!manager) {
        Logger::Error("No view stack in the start-up scene; starting without views", TAG);
    }
    // 5, 6.
    if (hooks.initDevice)
        hooks.initDevice([self] {
            if (Boot* boot = self.Get()) boot->isDeviceReady = true;
        });
    else
        isDeviceReady = true;
    // Readiness was reset to false before initDevice was called, so a callback that fires at once
    // is not lost. The loop below looks at the flag once a frame, so an initDevice hook has to
    // call back for the start to go on.
    isInternetConnected = Connected();
    while (!isDeviceReady) co_await engine::NextFrame();
    // 7.
    if (Localization* localization = Localization::Instance())
        localization->Initialize();
    else
        Logger::Error("No localisation in the start-up scene; texts show their ids", TAG);
    co_await CrossPromo::GetOrCreate()->LoadDefaultData();
    // Records that a configuration service was there to ask, not that a configuration arrived.
    bool configured = false;
    if (isInternetConnected) {
        // 8.
        if (std::string nbuid = StoredUserId(); !nbuid.empty())
            OnNBUIDCallback(nbuid);
        else if (hooks.requestUserId)
            co_await hooks.requestUserId(*gameInfo, IdCallback());
        if (hooks.checkNewVersion) hooks.checkNewVersion(*gameInfo);
        if (ForceTestOfflineData) {
            // LoadOfflineConfig returns quietly when its hook is empty, so the hook itself is
            // tested here to let the fallback below run.
            configured = static_cast<bool>(hooks.loadOfflineConfig);
            co_await LoadOfflineConfig();
        } else if (hooks.loadRemoteConfig) {
            configured = true;
            co_await hooks.loadRemoteConfig(*gameInfo, ConfigCallback());
        }
    } else {
        // 9.
        if (std::string nbuid = StoredUserId(); !nbuid.empty()) OnNBUIDCallback(nbuid);
        configured = static_cast<bool>(hooks.loadOfflineConfig);
        co_await LoadOfflineConfig();
    }
    // With no service OnGameConfigResponse is not called from here, so the level override,
    // normally applied there, has to be applied directly.
    if (!configured) {
        if (levelsOverride)
            GameApplication::Instance()->GenerateLevelList(*levelsOverride);
        else
            Logger::Error("No configuration service in this build and no --levels: there is nothing to play",
                          TAG);
    }
    // 10. The splash stays at least splashSeconds from step 2.
    double remain = splashSeconds - (Now() - startLoadingTime);
    Logger::Info(fmt::format("-------------- Remain : {} seconds", static_cast<float>(remain)), TAG);
    // With 3 s of splash and 0.4 s already spent, the wait is 2.6 s; after 3.5 s the remainder is
    // -0.5 and nothing is waited for.
    if (remain > 0) co_await engine::WaitForSecondsRealtime(remain);
    // 11. The first level starts loading here, under the splash; its game begins only after SetReady.
    if (manager) {
        manager->PushView(GAME_VIEW, UILayer::FOREGROUND, [self](UIView* view) {
            Boot* boot = self.Get();
            auto* game = dynamic_cast<GameView*>(view);
            if (!boot || !game) return;
            boot->gameView_ = game;
            game->Begin();
        });
        co_await manager->WaitForReady();
        // 12.
        if (showSplash) {
            // Popped only if this routine pushed a splash; otherwise the overlay layer holds
            // nothing of its own to remove.
            manager->PopView(UILayer::OVERLAY);
            co_await manager->WaitForReady();
        }
    }
    // 13.
    isBootLoaded = true;
    // gameView_ is empty when there is no view stack or the pushed view was not a GameView.
    if (GameView* view = gameView_.Get()) view->SetReady();
    // Written only now because LoadOfflineConfig compares the stored number with this build's; an
    // earlier write would make them equal and the forced default would not be taken.
    engine::Preferences::SetString(Nubrisk::SDK::SaveString::BUILD_NUMBER, gameInfo->buildNumber);
    // 14.
    double elapsed = Now() - startLoadingTime;
    // Empty until this point, so a reader can tell a finished start from a running one. The value
    // includes the splash wait: 0.4 s of work under the default splash still gives about 3 s.
    loadingTime = elapsed;
    Logger::Info(fmt::format("-------------- Loading time : {} seconds", elapsed), TAG);
    SendEvent(std::string(EventsDef::LOADING_END), fmt::format("{}", elapsed));
    if (SoundSystem* sound = SoundSystem::Instance()) sound->PlayBGM(SoundIDs::BGM);
    // Assets are shared by handle and freed with their last user: there is nothing left to sweep here.
    // 15. Adverts last: the wrapper (it shows the banner), then the ad networks count as set up.
    AdMediation::SetUp(gameInfo->AdMediationAndroidKey);
    GameApplication::Instance()->SetupAdNetworks();
}

engine::Routine Boot::LoadOfflineConfig() {
    auto& load = BootServices::Get().loadOfflineConfig;
    if (!load) co_return;
    // The first run of a new build takes the shipped configuration instead of the old build's copy.
    bool force =
        engine::Preferences::GetString(Nubrisk::SDK::SaveString::BUILD_NUMBER, "") != gameInfo->buildNumber;
    // With "41" stored and build "42" force is true; with "42" stored it is false. A first install
    // reads "", which also differs from a non-empty build number.
    co_await load(ConfigCallback(), force);
}

// Reached with a stored id as well as a newly requested one, and needs gameInfo to be loaded.
void Boot::OnNBUIDCallback(const std::string& nbuid) {
    if (auto& set = BootServices::Get().setTrackingUserId) set(nbuid);
    if (auto* push = Nubrisk::PushMessagingManager::Instance()) push->SetupInfo(gameInfo, nbuid);
    CrossPromo::GetOrCreate()->CheckCrossPromoLink(*gameInfo);
    AdMediation::GetOrCreate()->SetUserID(nbuid);
}

// May run again for a newer configuration, so each call replaces what the last one set. The level
// override wins every time; with neither an override nor a list in the configuration, the present
// level list stays.
void Boot::OnGameConfigResponse(const Nubrisk::GameConfig& config) {
    if (Logger::_isDebug) Logger::Info("[GameConfig]: " + ConfigJson(config), Logger::TAG);
    if (auto& set = BootServices::Get().setTrackingConfigId) set(config.cfgId);
    engine::Preferences::SetString(Nubrisk::SDK::SaveString::CFGID, config.cfgId);
    GameApplication* app = GameApplication::Instance();
    if (levelsOverride)
        app->GenerateLevelList(*levelsOverride);
    else if (config.levelsData)
        app->GenerateLevelList(*config.levelsData);
    app->PushNotificationMinLevel = config.pushNotificationMinLevel;
    AdMediation::GetOrCreate()->SetAdsFrequency(config.adsFrequencyDef);
    app->SetDebugCode(config.debugCode);
}

void Boot::OnApplicationPause(bool paused) {
    Logger::Info("OnApplicationPause: " + TrueFalse(paused), Logger::TAG);
}

void Boot::OnApplicationFocus(bool focused) {
    Logger::Info("OnApplicationFocus: " + TrueFalse(focused), Logger::TAG);
    // Focus changes during the start are only logged, so these requests do not run alongside the
    // ones StartUp makes itself.
    if (focused && isBootLoaded) OnInternetConnectionResponse(Connected());
}

// Going offline only records the state. Online, an id is requested only if none is stored, and
// forced offline data keeps the configuration check from running.
void Boot::OnInternetConnectionResponse(bool isConnected) {
    Logger::Info("OnInternetConnectionResponse: " + TrueFalse(isConnected), Logger::TAG);
    isInternetConnected = isConnected;
    if (!isConnected || !hasGameInfo) return;
    BootServices& hooks = BootServices::Get();
    if (StoredUserId().empty() && hooks.requestUserId)
        StartRoutine(hooks.requestUserId(*gameInfo, IdCallback()));
    if (hooks.checkNewVersion) hooks.checkNewVersion(*gameInfo);
    if (!ForceTestOfflineData && hooks.checkNewConfig) hooks.checkNewConfig(*gameInfo, ConfigCallback());
}
