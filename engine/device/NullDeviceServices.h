#pragma once
// The null twin for tests: fixed facts and ids that touch no file, a network that is reachable unless the
// test says otherwise (or the run is forced offline), and every link, toast and pulse recorded instead of
// shown. Tests set the facts and read the records directly.
#include <set>
#include <string>
#include <vector>

#include "engine/device/DeviceServices.h"

namespace engine {

class NullDeviceServices final : public DeviceServices {
public:
    explicit NullDeviceServices(bool forcedOffline = false) : DeviceServices(forcedOffline) {}

    // The facts it answers.
    bool reachable = true;
    std::string model = "Null Device";
    std::string os = "Null OS 1.0";
    std::string deviceId = "00000000000000000000000000000001";
    AdvertisingId advertising{"00000000-0000-4000-8000-000000000001", false};
    Locale locale{"en", "US"};
    std::set<std::string, std::less<>> installed;

    // What the game asked of it.
    std::vector<std::string> openedUrls;
    std::vector<std::string> toasts;
    std::vector<HapticPulse> haptics;

    std::string_view name() const override { return "null"; }
    std::string DeviceModel() override { return model; }
    std::string OperatingSystem() override { return os; }
    std::string UniqueDeviceId() override { return deviceId; }
    AdvertisingId GetAdvertisingId() override { return advertising; }
    Locale GetLocale() override { return locale; }
    bool OpenUrl(std::string_view url) override {
        if (!IsOpenableUrl(url)) return false;
        openedUrls.emplace_back(url);
        return true;
    }
    bool IsInstalled(std::string_view bundleId) override {
        return installed.find(bundleId) != installed.end();
    }
    void ShowToast(std::string_view message) override { toasts.emplace_back(message); }
    void PlayHaptic(HapticPulse pulse) override { haptics.push_back(pulse); }

private:
    bool NetworkReachable() override { return reachable; }
};

}  // namespace engine
