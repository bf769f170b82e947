#pragma once
// The SDK services the start-up sequence drives (analytics, device identity, user id, remote configuration,
// the new-version check), as hooks that the services fill in when they are linked and that tests replace to
// decide when each answer comes. An empty hook is logged where it matters and skipped: the start-up goes on.
#include <functional>
#include <optional>
#include <string>

#include "engine/core/Routine.h"
#include "sdk/GameConfig.h"
#include "sdk/GameInfo.h"

struct BootServices {
    using ConfigCallback = std::function<void(const Nubrisk::GameConfig&)>;
    using IdCallback = std::function<void(const std::string&)>;

    // Analytics: set-up with the build settings, the social SDK's activation (calls `done` once it is
    // through), events, and the user and configuration ids every event carries.
    std::function<void(const Nubrisk::GameInfo&)> initTracking;
    std::function<void(std::function<void()> done)> socialAppActive;
    std::function<void(const std::string& name, const std::optional<std::string>& value)> sendEvent;
    std::function<void(const std::string& nbuid)> setTrackingUserId;
    std::function<void(const std::string& cfgId)> setTrackingConfigId;

    // Device identity: its set-up (calls `ready` once the device facts are in), connectivity, the kept user id
    // ("" when none), and the user-id request, a routine that calls back with the id it ends with.
    std::function<void(std::function<void()> ready)> initDevice;
    std::function<bool()> isInternetConnected;
    std::function<std::string()> storedUserId;
    std::function<engine::Routine(const Nubrisk::GameInfo&, IdCallback)> requestUserId;

    // Configuration: the full load (lookup, download, proxy, offline copy, default), the offline copy alone
    // (forced to the shipped default on the first run of a new build), and the check for a newer one.
    std::function<engine::Routine(const Nubrisk::GameInfo&, ConfigCallback)> loadRemoteConfig;
    std::function<engine::Routine(ConfigCallback, bool forceLoadDefault)> loadOfflineConfig;
    std::function<void(const Nubrisk::GameInfo&, ConfigCallback)> checkNewConfig;

    // The new-version check, not waited for.
    std::function<void(const Nubrisk::GameInfo&)> checkNewVersion;

    // The run's hooks. The services' wiring fills them at start; tests replace them and call Reset() after.
    static BootServices& Get();
    static void Reset();
    // Puts the linked services' wiring back (what the app runs with).
    static void WireLinkedServices();

private:
    void Wire();
};
