/*
 * Loads the build settings from a JSON file into a record and supplies the backend's base address
 * in decoded form. The override is process-wide state that Load copies into each record it
 * returns, so it has to be set before loading and does not change records loaded earlier.
 */
#include "sdk/GameInfo.h"

#include <exception>

#include "engine/core/Application.h"
#include "engine/core/Fields.h"
#include "engine/core/FileSystem.h"
#include "engine/core/PlainData.h"
#include "sdk/Logger.h"
#include "sdk/UtilsEncoding.h"

// The quoted names are the JSON keys, so renaming one means changing the settings file as well.
ZP_RECORD(Nubrisk::GameInfo, "Nubrisk.GameInfo") {
    using T = Nubrisk::GameInfo;
    type.Field("apiURL", &T::apiURL);
    type.Field("remoteConfigAPI", &T::remoteConfigAPI);
    type.Field("trackingConnectAPI", &T::trackingConnectAPI);
    type.Field("trackingEventAPI", &T::trackingEventAPI);
    type.Field("playerAuthAPI", &T::playerAuthAPI);
    type.Field("AdMediationIOSKey", &T::AdMediationIOSKey);
    type.Field("AdMediationAndroidKey", &T::AdMediationAndroidKey);
    type.Field("nubriskToken", &T::nubriskToken);
    type.Field("iOSAppID", &T::iOSAppID);
    type.Field("SocialAppID", &T::SocialAppID);
    type.Field("buildNumber", &T::buildNumber);
    type.Field("buildVersion", &T::buildVersion);
}

namespace Nubrisk {
namespace {

std::string& Override() {
    static std::string url;
    return url;
}

}  // namespace

std::string GameInfo::ApiBaseUrl() const {
    try {
        return Utils::DecodeBase64(apiURL);
    } catch (const std::exception& e) {
        Logger::Error(std::string("GameInfo.apiURL: ") + e.what(), "[GameInfo]");
        return "";
    }
}

std::optional<GameInfo> GameInfo::Load(const std::string& path) {
    const std::string file =
        path.empty() ? engine::FileSystem::Join(engine::Application::dataPath(), std::string(FILE_NAME))
                     : path;
    const auto text = engine::FileSystem::ReadText(file);
    if (!text) {
        Logger::Error("No build settings at " + file, "[GameInfo]");
        return std::nullopt;
    }
    GameInfo info;
    // This parse only tests the syntax, with exceptions off and comments allowed; the record is
    // filled from the text by the call below.
    if (nlohmann::json::parse(*text, nullptr, false, true).is_discarded()) {
        Logger::Error(file + ": not JSON", "[GameInfo]");
        return std::nullopt;
    }
    engine::ReadRecordText(*text, info, FILE_NAME);
    // Encoded because ApiBaseUrl decodes apiURL, whether it came from the file or from the
    // override.
    if (!Override().empty()) info.apiURL = Utils::EncodeBase64(Override());
    return info;
}

void GameInfo::SetBackendOverride(std::string url) {
    // API paths are appended with no separator, so "host" is kept as "host/"; an empty text stays
    // empty, since that means no override.
    if (!url.empty() && !url.ends_with('/')) url += '/';
    Override() = std::move(url);
}

const std::string& GameInfo::BackendOverride() {
    return Override();
}

}  // namespace Nubrisk
