#include "sdk/DeviceInfo.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/device/DeviceServices.h"
#include "engine/net/WebRequest.h"
#include "sdk/BackendRecords.h"
#include "sdk/Logger.h"
#include "sdk/NubriskSDK.h"
#include "sdk/OfflineData.h"
#include "sdk/SaveString.h"
#include "sdk/UtilsJson.h"
#include "sdk/UtilsRequest.h"

namespace Nubrisk::SDK {
namespace {

std::string Lower(std::string text) {
    // Taking each byte as unsigned char keeps std::tolower defined for bytes above 127, which
    // would be negative as a signed char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The platform answers on a later frame, like a phone's advertising-id service.
engine::Routine AnswerAdvertisingId(std::function<void(const engine::AdvertisingId&)> answer) {
    co_await engine::NextFrame();
    answer(engine::DeviceServices::Get().GetAdvertisingId());
}

// The user id of an answer {"nbuid": "..."} (the key in any case); "" for anything else. The answer is read
// as JSON, so an id is never cut at a ':' or glued to the members after it.
// The id rides on every log line and every request: short, and plain characters only.
bool IsUserId(std::string_view uid) {
    if (uid.empty() || uid.size() > 64) return false;
    for (char c : uid) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '.' || c == '_' || c == '-';
        if (!plain) return false;
    }
    return true;
}

std::string ReadUserId(std::string_view body) {
    const auto json = nlohmann::json::parse(body, nullptr, false);
    if (!json.is_object()) throw std::runtime_error("Authen answer is not a JSON object");
    for (auto it = json.begin(); it != json.end(); ++it)
        if (Lower(it.key()) == "nbuid" && it->is_string()) {
            std::string uid = it->get<std::string>();
            if (!uid.empty() && !IsUserId(uid))
                throw std::runtime_error("Authen answer's user id refused (" + Utils::Printable(uid, 16) +
                                         "): at most 64 of A-Z a-z 0-9 . _ -");
            return uid;
        }
    return "";
}

}  // namespace

DeviceInfo::~DeviceInfo() {
    // The source is installed by Init alone, so an instance that was never initialised leaves the
    // logger untouched.
    if (isInitialized) Logger::SetUserIdSource(nullptr);
}

void DeviceInfo::Init(std::function<void()> callback) {
    if (isInitialized) return;
    isInitialized = true;
    auto& device = engine::DeviceServices::Get();
    deviceModel = device.DeviceModel();
    developerDeviceID = device.UniqueDeviceId();
    Logger::Important("Start Getting Country", TAG);
    try {
        country = NubriskSDK::GetCountryCode();
    } catch (const std::exception& e) {
        Logger::Error(e.what(), TAG);
        country.clear();
    }
    Logger::Important("Getting Country: " + country, TAG);
    nbUID = OfflineData::GetString(SaveString::NBUID, "");
    // One kept by an older build that took any answer: asked for again.
    if (!nbUID.empty() && !IsUserId(nbUID)) {
        Logger::Error("the kept user id is refused (" + Utils::Printable(nbUID, 16) +
                      "); asking for a new one");
        nbUID.clear();
    }
    Logger::SetUserIdSource([] { return _instance ? _instance->nbUID : std::string(); });
    initCallback = std::move(callback);
    engine::Routines::Get().Start(AnswerAdvertisingId([](const engine::AdvertisingId& answer) {
        if (_instance) _instance->OnAdvertisingId(answer.id, !answer.trackingLimited, "");
    }));
    osVersion = device.OperatingSystem();
    platform = std::string(PLATFORM);
}

void DeviceInfo::OnAdvertisingId(const std::string& id, bool trackingEnabled, const std::string& error) {
    advertisingID = id.empty() ? "UNKNOWN" : id;
    limitedAdTrackingInteger = trackingEnabled ? 0 : 1;
    if (!error.empty()) Logger::Error("[DeviceInfo]advertisingID error: " + error);
    // The callback is moved into a local and run from there, so the member no longer holds it
    // during the call; an empty one is skipped.
    if (auto callback = std::move(initCallback)) callback();
}

const std::string& DeviceInfo::Country() {
    if (!country.empty()) return country;
    try {
        country = NubriskSDK::GetCountryCode();
    } catch (const std::exception& e) {
        Logger::Error(e.what(), "[DeviceInfo-country]");
        country.clear();
    }
    return country;
}

engine::Routine DeviceInfo::RequestingNBUID(GameInfo gameInfo,
                                            std::function<void(const std::string&)> callback) {
    if (isRequestingNBUID) co_return;
    isRequestingNBUID = true;
    if (limitedAdTrackingInteger != 0) advertisingID.clear();
    const AuthenInfo body(advertisingID, developerDeviceID, engine::Application::identifier, platform,
                          deviceModel, country, osVersion, nbUID, "");
    auto request =
        Utils::GetRequest(gameInfo.ApiBaseUrl() + gameInfo.playerAuthAPI, "POST", gameInfo.nubriskToken,
                          Utils::GetBodyRawFromSerializeClass(body), Utils::RequestTimeout());
    co_await request->Send();
    if (!request->ok()) {
        Logger::Error(std::to_string(request->responseCode()) +
                      " - Authen Error with message: " + request->error());
    } else if (request->responseCode() != 200) {
        Logger::Info("[Authen]Response code: " + std::to_string(request->responseCode()));
    } else {
        Logger::Important(std::to_string(request->responseCode()) +
                          " Authen response - Message: " + Utils::Printable(request->text()));
        try {
            nbUID = ReadUserId(request->text());
            if (!nbUID.empty()) OfflineData::SetString(SaveString::NBUID, nbUID);
        } catch (const std::exception& e) {
            nbUID.clear();
            Logger::Error(e.what());
        }
        Logger::Info("[Authen]Response NBUID: " + nbUID);
    }
    if (callback) callback(nbUID);
    isRequestingNBUID = false;
}

}  // namespace Nubrisk::SDK
