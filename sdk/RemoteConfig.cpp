/*
 * Finds the game configuration in falling order of preference and hands it to the caller's
 * callback. StartLoadingConfig asks the backend for the address of the file that applies,
 * LoadOnlineConfig downloads it, directly or else through the proxy, and a failure on the way ends
 * in LoadOfflineConfig, which reads the saved copy or falls through to the shipped default. The
 * stored address says which download save.bin holds, so file and address have to change together.
 * isRequestingConfig admits one load at a time, and isOnlineConfigLoaded stops
 * StartCheckingNewConfig from asking again.
 */
#include "sdk/RemoteConfig.h"

#include <algorithm>

#include <exception>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/FileSystem.h"
#include "engine/net/WebRequest.h"
#include "sdk/BackendRecords.h"
#include "sdk/DeviceInfo.h"
#include "sdk/Logger.h"
#include "sdk/OfflineData.h"
#include "sdk/SaveString.h"
#include "sdk/UtilsFiles.h"
#include "sdk/UtilsJson.h"
#include "sdk/UtilsRequest.h"
#include "sdk/UtilsSerialization.h"

namespace Nubrisk::SDK {
namespace {

constexpr std::string_view TAG = "[RemoteConfig]";

// A build number as a 32-bit integer; 0 (logged) when the text is not one.
int32_t BuildNumber(const std::string& text) {
    // stol stops at the first character that is no digit, so "12b" uses 2 of 3 characters and is
    // refused. The range check matters where long has 64 bits. Refused text and a thrown exception
    // both fall through to the error below.
    try {
        size_t used = 0;
        const long value = std::stol(text, &used);
        if (used == text.size() && value >= INT32_MIN && value <= INT32_MAX)
            return static_cast<int32_t>(value);
    } catch (const std::exception&) {
    }
    Logger::Error("GameInfo.buildNumber is not a number: " + text, TAG);
    return 0;
}

}  // namespace

engine::Routine RemoteConfig::StartLoadingConfig(GameInfo gameInfo, ConfigCallback callbackRes) {
    if (isRequestingConfig) co_return;
    isRequestingConfig = true;
    const std::string base = gameInfo.ApiBaseUrl();
    // Set before the download starts, because the proxy retry puts it in front of the escaped
    // address.
    PROXY_URL = base + std::string(PROXY_PATH);
    // When the stored build number differs from the running one, a failed lookup or download skips
    // save.bin and takes the default shipped with this build. This class only reads that key.
    bool forceLoadDefault = OfflineData::GetString(SaveString::BUILD_NUMBER, "") != gameInfo.buildNumber;

    DeviceInfo* device = DeviceInfo::Instance();
    const RemoteConfigRequestInfo body(
        engine::Application::identifier, device->NBUID(),
        device->Platform().empty() ? std::string(DeviceInfo::PLATFORM) : device->Platform(),
        BuildNumber(gameInfo.buildNumber));
    auto request = Utils::GetRequest(base + gameInfo.remoteConfigAPI, "POST", gameInfo.nubriskToken,
                                     Utils::GetBodyRawFromSerializeClass(body), Utils::RequestTimeout());
    co_await request->Send();

    if (!request->ok()) {
        Logger::Error("Error: " + request->error());
        // isOnlineConfigLoaded stays false on this path, so StartCheckingNewConfig may ask again
        // later.
        co_await LoadOfflineConfig(callbackRes, forceLoadDefault);
    } else if (request->responseCode() != 200) {
        Logger::Error("Configuration lookup answered " + std::to_string(request->responseCode()), TAG);
        co_await LoadOfflineConfig(callbackRes, forceLoadDefault);
    } else {
        ResponseData answer;
        bool readable = true;
        try {
            Json::Value::parse(request->text()).get_to(answer);
        } catch (const std::exception& e) {
            Logger::Error(std::string("Configuration lookup answer unreadable: ") + e.what(), TAG);
            readable = false;
        }
        const std::string& url = answer.message;
        const std::string saved = OfflineData::GetString(SaveString::CONFIG_URL, "");
        if (!readable) {
            // Like a failed lookup: the backend may answer properly on the next try.
            co_await LoadOfflineConfig(callbackRes, forceLoadDefault);
        } else if (url.find("http") != std::string::npos && url != saved) {
            co_await LoadOnlineConfig(url, callbackRes, forceLoadDefault);
        } else {
            // A lookup that was answered counts as settled even without a download. An address
            // equal to the saved one means save.bin is current, and it is used even after a build
            // change; an answer without an address selects the shipped default.
            isOnlineConfigLoaded = true;
            if (url.find("http") == std::string::npos)
                forceLoadDefault = true;
            else
                forceLoadDefault = false;  // the offline copy is the current configuration
            co_await LoadOfflineConfig(callbackRes, forceLoadDefault);
        }
    }
    co_await engine::NextFrame();
    // Every path past the guard has to reach this line; an early co_return in between would block
    // all later loads.
    isRequestingConfig = false;
}

engine::Routine RemoteConfig::StartCheckingNewConfig(GameInfo gameInfo, ConfigCallback callbackRes) {
    if (isOnlineConfigLoaded) co_return;
    co_await StartLoadingConfig(std::move(gameInfo), std::move(callbackRes));
}

engine::Routine RemoteConfig::LoadOnlineConfig(std::string url, ConfigCallback callbackRes,
                                               bool forceLoadDefault) {
    // The file is a plain GET without headers; a time-out keeps a stalled download from holding the
    // loader (and every later retry) for ever.
    auto request = Utils::GetRequest(url, "GET", std::nullopt, {}, Utils::RequestTimeout());
    co_await request->Send();
    std::string result;
    if (request->ok()) {
        result = std::string(request->text());
    } else {
        Logger::Error("Error: " + request->error() + " - url: " + url);
        // The lambda writes to this routine's local by reference, which holds because the routine
        // stays suspended here until the retry ends.
        co_await RetryingWithProxyURL(url, [&result](const std::string& r) { result = r; });
    }

    GameConfig config;
    bool readable = false;
    if (!result.empty()) {
        try {
            Json::Value::parse(result).get_to(config);
            // Any JSON object reads as a configuration (unknown members are ignored, for later ones): one
            // without levels (an error answered as 200, say) would leave the game with nothing to play.
            const bool hasLevels = config.levelsData && !config.levelsData->empty() &&
                                   std::none_of(config.levelsData->begin(), config.levelsData->end(),
                                                [](const std::string& level) { return level.empty(); });
            if (hasLevels)
                readable = true;
            else
                Logger::Error("Downloaded configuration has no levelsData (" + Utils::Printable(result) +
                                  ") - url: " + url,
                              TAG);
        } catch (const std::exception& e) {
            Logger::Error(std::string("Downloaded configuration unreadable: ") + e.what() + " - url: " + url,
                          TAG);
        }
    }
    if (readable) {
        // The address is stored only once the file is written. After a failed write the file is
        // removed, so no older or partial copy stays behind, and the unrecorded address is
        // downloaded again when a later lookup returns it.
        if (Utils::SaveFile(config, CONFIG_FILE))
            OfflineData::SetString(SaveString::CONFIG_URL, url);
        else
            Utils::DeleteSaveFile(CONFIG_FILE);
        if (callbackRes) callbackRes(config);
        isOnlineConfigLoaded = true;
        co_await engine::NextFrame();
    } else {
        co_await LoadOfflineConfig(callbackRes, forceLoadDefault);
        co_await engine::NextFrame();
    }
}

engine::Routine RemoteConfig::RetryingWithProxyURL(std::string URL,
                                                   std::function<void(const std::string&)> callbackDone) {
    // The address travels inside the proxy's query, so it is escaped: a '&' or '#' in it stays part of it.
    auto request = Utils::GetRequest(PROXY_URL + Utils::EscapeUrl(URL), "GET", std::nullopt, {},
                                     Utils::RequestTimeout());
    co_await request->Send();
    if (request->ok()) {
        if (callbackDone) callbackDone(std::string(request->text()));
    } else {
        Logger::Error(request->error(), "[ProxyRetry-RemoteConfig]");
        if (callbackDone) callbackDone("");
    }
}

engine::Routine RemoteConfig::LoadOfflineConfig(ConfigCallback callbackRes, bool forceLoadDefault) {
    // Stays empty when the default is forced, when no copy exists and when the copy is damaged;
    // all three go on to the shipped default.
    std::optional<GameConfig> copy;
    if (!forceLoadDefault && Utils::IsSaveFileExist(CONFIG_FILE)) {
        try {
            copy = Utils::LoadFile<GameConfig>(CONFIG_FILE);
        } catch (const std::exception& e) {
            // The shipped default takes its place (and is written over it) below.
            Logger::Error(std::string("Offline configuration damaged, using the default: ") + e.what(), TAG);
        }
    }
    if (copy) {
        if (callbackRes) callbackRes(*copy);
    } else {
        co_await LoadStreamingAssetConfig(callbackRes);
    }
    co_await engine::NextFrame();
}

engine::Routine RemoteConfig::LoadStreamingAssetConfig(ConfigCallback callbackRes) {
    const std::string path = engine::FileSystem::Join(
        engine::FileSystem::Join(engine::Application::streamingAssetsPath(), "Config"), "data.bin");
    co_await Utils::GetStreamingAssetData<GameConfig>(path, [callbackRes](const GameConfig& config) {
        if (callbackRes) callbackRes(config);
        if (!Utils::SaveFile(config, CONFIG_FILE)) Utils::DeleteSaveFile(CONFIG_FILE);
        // save.bin now holds the default, no longer the file behind the stored address. Were that
        // address kept, a lookup answering with it would take the default for the current download
        // and skip fetching.
        OfflineData::SetString(SaveString::CONFIG_URL, "");
    });
}

}  // namespace Nubrisk::SDK
