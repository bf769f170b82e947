/*
 * Holds the one set of start-up hooks and connects them to the SDK services. Get creates the set
 * already wired, Reset empties it, and WireLinkedServices fills it again. Most hooks simply
 * forward to a service's singleton, which they look up when called rather than when wired.
 */
#include "core/BootServices.h"

#include "monetisation/PushMessagingManager.h"
#include "sdk/DeviceInfo.h"
#include "sdk/Logger.h"
#include "sdk/NewVersionChecker.h"
#include "sdk/NubriskSDK.h"
#include "sdk/RemoteConfig.h"
#include "sdk/TrackingManager.h"
#include "ui/MenuServices.h"

// The static is built once, on first use. Wire runs inside that initialisation, so it must not
// call Get itself: re-entering it would be undefined behaviour.
BootServices& BootServices::Get() {
    static BootServices hooks = [] {
        BootServices linked;
        linked.Wire();
        return linked;
    }();
    return hooks;
}

// Leaves every hook empty, and Get does not wire them again. The object is assigned in place, so
// references taken from Get stay valid and see the change.
void BootServices::Reset() {
    Get() = BootServices{};
}

void BootServices::WireLinkedServices() {
    Get() = BootServices{};
    Get().Wire();
}

// The lambdas capture nothing, so the struct can be copied or moved out of Get's initialiser
// without leaving a dangling this.
void BootServices::Wire() {
    using Nubrisk::SDK::TrackingManager;
    initTracking = [](const Nubrisk::GameInfo& info) {
        TrackingManager::Instance()->Initialize(info);
        // The menu views' analytics events go to the tracking queue once it knows the game.
        MenuServices::sendEvent = [](const std::string& name) { TrackingManager::Instance()->SendEvent(name); };
    };
    socialAppActive = [](std::function<void()> done) {
        TrackingManager::Instance()->SocialAppActive(std::move(done));
    };
    sendEvent = [](const std::string& name, const std::optional<std::string>& value) {
        TrackingManager::Instance()->SendEvent(name, value);
    };
    setTrackingUserId = [](const std::string& nbuid) { TrackingManager::Instance()->SetNBUID(nbuid); };
    setTrackingConfigId = [](const std::string& cfgId) { TrackingManager::Instance()->SetCFGID(cfgId); };
    using Nubrisk::SDK::DeviceInfo;
    initDevice = [](std::function<void()> ready) { DeviceInfo::Instance()->Init(std::move(ready)); };
    isInternetConnected = [] { return Nubrisk::SDK::NubriskSDK::IsInternetConnected(); };
    storedUserId = [] { return DeviceInfo::Instance()->NBUID(); };
    // Returns the routine without starting it: the caller has to await it or start it, as Boot
    // does in StartUp and on regained focus.
    requestUserId = [](const Nubrisk::GameInfo& info, IdCallback done) {
        return DeviceInfo::Instance()->RequestingNBUID(info, std::move(done));
    };
    using Nubrisk::SDK::RemoteConfig;
    loadRemoteConfig = [](const Nubrisk::GameInfo& info, ConfigCallback done) {
        return RemoteConfig::Instance()->StartLoadingConfig(info, std::move(done));
    };
    loadOfflineConfig = [](ConfigCallback done, bool forceLoadDefault) {
        return RemoteConfig::Instance()->LoadOfflineConfig(std::move(done), forceLoadDefault);
    };
    // This hook returns nothing to await, so the routine is started here on the engine's shared
    // runner.
    checkNewConfig = [](const Nubrisk::GameInfo& info, ConfigCallback done) {
        engine::Routines::Get().Start(
            RemoteConfig::Instance()->StartCheckingNewConfig(info, std::move(done)));
    };
    checkNewVersion = [](const Nubrisk::GameInfo& info) {
        if (auto* checker = Nubrisk::SDK::NewVersionChecker::Instance())
            checker->StartCheckingNewVersion(info);
        else
            Nubrisk::Logger::Error("No new-version checker in the start-up scene", "[Boot]");
    };
    // Set outside the struct, so Reset does not clear it.
    Nubrisk::PushMessagingManager::countrySource = [] { return DeviceInfo::Instance()->Country(); };
}
