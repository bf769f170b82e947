#pragma once
// The build settings record, read from assets/GameInfo.json. Every field is text; the backend's base address
// is kept as Base64 and decoded by whoever appends a path to it.
#include <optional>
#include <string>
#include <string_view>

namespace Nubrisk {

struct GameInfo {
    std::string apiURL;              // Base64 of the backend's base address, which ends with "/"
    std::string remoteConfigAPI;     // configuration lookup path
    std::string trackingConnectAPI;  // kept for the backend; the app does not call it
    std::string trackingEventAPI;    // event batch path
    std::string playerAuthAPI;       // user id path
    std::string AdMediationIOSKey;
    std::string AdMediationAndroidKey;
    std::string nubriskToken;  // sent as "Nubrisk-Token"; never logged
    std::string iOSAppID;
    std::string SocialAppID;
    std::string buildNumber;
    std::string buildVersion;

    static constexpr std::string_view FILE_NAME = "GameInfo.json";

    // The decoded base address, "" (logged) when apiURL is not Base64.
    std::string ApiBaseUrl() const;

    // Reads the record from `path` (default: GameInfo.json in the assets folder). None when the file is
    // missing or is not JSON (logged); fields of the wrong type are logged and keep their defaults. The
    // address given by SetBackendOverride replaces apiURL.
    static std::optional<GameInfo> Load(const std::string& path = "");

    // `--backend URL`: the base address every loaded record uses instead of its own; "/" is added when
    // missing. An empty text clears it.
    static void SetBackendOverride(std::string url);
    static const std::string& BackendOverride();
};

}  // namespace Nubrisk
