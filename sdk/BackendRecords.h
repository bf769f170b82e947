#pragma once
// Bodies and answers of the exchanges with the maker's backend, written as compact JSON with the members in
// declaration order (Utils::GetBodyRawFromSerializeClass).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "sdk/JsonRecord.h"
#include "sdk/TrackingEvent.h"

namespace Nubrisk::SDK {

// Body of the user-id request. The constructor takes `device` before `country`, the fields keep the order
// the backend reads.
struct AuthenInfo {
    AuthenInfo() = default;
    AuthenInfo(std::string advertisingID, std::string developerDeviceID, std::string bundleId,
               std::string platform, std::string device, std::string country, std::string osVersion,
               std::string nbUid, std::string socialId)
        : advertisingId(std::move(advertisingID)),
          developerDeviceId(std::move(developerDeviceID)),
          bundleId(std::move(bundleId)),
          platform(std::move(platform)),
          country(std::move(country)),
          device(std::move(device)),
          osVersion(std::move(osVersion)),
          nbUid(std::move(nbUid)),
          socialId(std::move(socialId)) {}

    std::string advertisingId;
    std::string developerDeviceId;
    std::string bundleId;
    std::string platform;
    std::string country;
    std::string device;
    std::string osVersion;
    std::string nbUid;
    std::string socialId;
    NUBRISK_JSON_RECORD(AuthenInfo, advertisingId, developerDeviceId, bundleId, platform, country, device,
                        osVersion, nbUid, socialId)
};

// Body of the configuration lookup.
struct RemoteConfigRequestInfo {
    RemoteConfigRequestInfo() = default;
    RemoteConfigRequestInfo(std::string bundleId, std::string nbUid, std::string platform,
                            int32_t buildNumber)
        : bundleId(std::move(bundleId)),
          nbUid(std::move(nbUid)),
          platform(std::move(platform)),
          buildNumber(buildNumber) {}

    std::string bundleId;
    std::string nbUid;
    std::string platform;
    int32_t buildNumber = 0;
    NUBRISK_JSON_RECORD(RemoteConfigRequestInfo, bundleId, nbUid, platform, buildNumber)
};

// The backend's one-member answer: the configuration's address, or the newest build number.
struct ResponseData {
    std::string message;
    NUBRISK_JSON_RECORD(ResponseData, message)
};

// One delivery of tracking events.
struct TrackingMessage {
    std::string bundleId;
    std::string country;
    std::string device;
    std::string platform;
    std::string nbUid;
    std::string osVersion;
    std::string nbSdkVersion;
    std::vector<TrackingEvent> subMessages;
    NUBRISK_JSON_RECORD(TrackingMessage, bundleId, country, device, platform, nbUid, osVersion, nbSdkVersion,
                        subMessages)
};

}  // namespace Nubrisk::SDK

// Body of the version check.
struct VersionData {
    VersionData() = default;
    VersionData(std::string bundleId, std::string platform)
        : bundleId(std::move(bundleId)), platform(std::move(platform)) {}

    std::string bundleId;
    std::string platform;
    NUBRISK_JSON_RECORD(VersionData, bundleId, platform)
};
