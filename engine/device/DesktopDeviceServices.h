#pragma once
// The desktop form of the device services (Linux):
// - network: reachable when an interface other than loopback is up with an address (looked up at most once
//   a second, since the start-up asks every frame);
// - model and OS from the system (SystemFacts.h); locale from LC_ALL / LC_MESSAGES / LANG;
// - the unique device id and the advertising id, each made once and kept in a file of the data folder
//   ("device_id", "advertising_id"; KeptId.h); the preference "limit_ad_tracking" (1) limits tracking;
// - links open with the desktop's opener (xdg-open, the URL one argument, no shell); store links
//   "market://details?..." open the store's web page. Headless runs only log the link;
// - installed apps: the preference "installed_apps", bundle ids separated by commas;
// - toasts and haptic pulses are log lines.
#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/device/DeviceServices.h"
#include "engine/device/ProcessLauncher.h"

namespace engine {

struct DesktopDeviceConfig {
    std::string dataDir;                             // where the ids are kept (the persistent-data folder)
    bool offline = false;                            // --offline
    bool headless = false;                           // links are logged, not opened
    std::vector<std::string> opener = {"xdg-open"};  // the URL follows as one more argument
    Launcher launcher = LaunchDetached;
    std::function<const char*(const char*)> getenv = [](const char* name) { return std::getenv(name); };
};

class DesktopDeviceServices final : public DeviceServices {
public:
    explicit DesktopDeviceServices(DesktopDeviceConfig config);

    std::string_view name() const override { return "desktop"; }
    std::string DeviceModel() override;
    std::string OperatingSystem() override;
    std::string UniqueDeviceId() override;
    AdvertisingId GetAdvertisingId() override;
    Locale GetLocale() override;
    bool OpenUrl(std::string_view url) override;
    bool IsInstalled(std::string_view bundleId) override;
    void ShowToast(std::string_view message) override;
    void PlayHaptic(HapticPulse pulse) override;

    static constexpr const char* kLimitAdTrackingKey = "limit_ad_tracking";
    static constexpr const char* kInstalledAppsKey = "installed_apps";

private:
    bool NetworkReachable() override;

    DesktopDeviceConfig config_;
    std::optional<std::string> model_, os_, deviceId_, advertisingId_;
    std::optional<Locale> locale_;
    bool reachable_ = false;
    std::optional<std::chrono::steady_clock::time_point> reachableCheckedAt_;
};

// "market://details?id=X..." -> "https://play.google.com/store/apps/details?id=X..."; other URLs unchanged.
std::string DesktopUrlFor(std::string_view url);

}  // namespace engine
