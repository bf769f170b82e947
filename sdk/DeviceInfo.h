#pragma once
// What the services say about the device, and the user id the maker's backend issues for it ("NBUID").
// The start-up calls Init early, waits for its callback (the advertising id arrives on a later frame), then
// asks for the user id when none is stored and the device is online.
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Routine.h"
#include "sdk/GameInfo.h"
#include "sdk/Singleton.h"

namespace Nubrisk::SDK {

class DeviceInfo : public Utilities::Singleton<DeviceInfo> {
public:
    static constexpr std::string_view TAG = "[DeviceInfo]";
    static constexpr std::string_view PLATFORM = "Android";  // what the backend knows this build as

    // Fills the facts and asks for the advertising id; `callback` runs once that is answered (a later frame).
    // Only the first call does anything.
    void Init(std::function<void()> callback);
    // Routine: asks the backend for a user id; `callback` gets the resulting nbUID, also after a failure
    // (the stored id, or ""). A second request while one runs ends at once without calling back.
    engine::Routine RequestingNBUID(GameInfo gameInfo, std::function<void(const std::string&)> callback = {});

    const std::string& Platform() const { return platform; }
    const std::string& AdvertisingID() const { return advertisingID; }
    const std::string& DeveloperDeviceID() const { return developerDeviceID; }
    int LimitedAdTrackingInteger() const { return limitedAdTrackingInteger; }
    // Asks the device again while the country is unknown.
    const std::string& Country();
    const std::string& DeviceModel() const { return deviceModel; }
    const std::string& OsVersion() const { return osVersion; }
    const std::string& NBUID() const { return nbUID; }
    bool IsInitialized() const { return isInitialized; }
    bool IsRequestingNBUID() const { return isRequestingNBUID; }

    DeviceInfo() = default;
    ~DeviceInfo();

private:
    void OnAdvertisingId(const std::string& id, bool trackingEnabled, const std::string& error);

    std::string platform;
    std::string advertisingID;
    std::string developerDeviceID;
    int limitedAdTrackingInteger = 1;
    std::string country;
    std::string deviceModel;
    std::string osVersion;
    std::string nbUID;
    bool isInitialized = false;
    bool isRequestingNBUID = false;
    std::function<void()> initCallback;
};

}  // namespace Nubrisk::SDK
