#pragma once
// The device and its platform: network reachability, what the device is, the ids it keeps, its locale,
// opening links, the installed-apps query, toasts and haptic pulses. One instance serves the run, picked on
// first use: the desktop form (DesktopDeviceServices.h), unless a test has put another one in place with
// Use() (usually the null twin, NullDeviceServices.h). World::Reset drops it, so the next use picks again.
//
// `--offline` (Backends::offline) makes every form report the network as unreachable; game code never asks
// why.
#include <memory>
#include <string>
#include <string_view>

#include "engine/device/SystemFacts.h"

namespace engine {

struct AdvertisingId {
    std::string id;                // made once and kept, like the device id
    bool trackingLimited = false;  // the player asked not to be tracked
};

// The kinds of short vibration the game asks for.
enum class HapticPulse { Selection, ImpactLight, ImpactMedium, ImpactHeavy, Success, Warning, Error };
std::string_view ToString(HapticPulse pulse);

class DeviceServices {
public:
    virtual ~DeviceServices() = default;
    virtual std::string_view name() const = 0;  // "desktop" or "null"

    // False when forced offline, otherwise what the form finds.
    bool IsNetworkReachable() { return !forcedOffline_ && NetworkReachable(); }
    bool forcedOffline() const { return forcedOffline_; }

    virtual std::string DeviceModel() = 0;
    virtual std::string OperatingSystem() = 0;
    virtual std::string UniqueDeviceId() = 0;
    virtual AdvertisingId GetAdvertisingId() = 0;
    virtual Locale GetLocale() = 0;

    // Opens a link in the platform's handler; false (logged) when the URL is refused or nothing opens it.
    virtual bool OpenUrl(std::string_view url) = 0;
    // Whether the app with this bundle id ("com.example.game") is installed.
    virtual bool IsInstalled(std::string_view bundleId) = 0;
    virtual void ShowToast(std::string_view message) = 0;
    virtual void PlayHaptic(HapticPulse pulse) = 0;

    // The run's instance.
    static DeviceServices& Get();
    // Puts `services` in place until the next World::Reset (tests).
    static void Use(std::unique_ptr<DeviceServices> services);

protected:
    explicit DeviceServices(bool forcedOffline) : forcedOffline_(forcedOffline) {}
    virtual bool NetworkReachable() = 0;

private:
    bool forcedOffline_;
};

// A URL the device may hand to an opener: a scheme ("https:", "market:") first and no control characters.
// Anything else (a leading "-" that an opener would read as an option, a bare path) is refused.
bool IsOpenableUrl(std::string_view url);

}  // namespace engine
