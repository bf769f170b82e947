/*
 * Turns JSON text into typed records, or throws BadRequest with a message that names what is
 * wrong. Each reader first has ParseObject produce a JSON object, then pulls members out through
 * Text, RequiredText and Integer, handing them the record's name for those messages.
 * ReadTrackingMessage also catches BadRequest itself, once per event, so a bad event costs only
 * that event. The two file readers additionally hold their ids to IsSafeName. No mutable state is
 * shared, so calls may come in any order.
 */
#include "backend/Records.h"

#include <set>

#include <nlohmann/json.hpp>

#include <fmt/format.h>

namespace backend {
namespace {

using Json = nlohmann::ordered_json;

// Request bodies are strict JSON; the admin commands' files may carry // and /* */ comments, as the shipped
// default configuration's source does.
Json ParseObject(const std::string& text, const char* record, bool isFile = false) {
    const char* what = isFile ? "the file" : "the body";
    // With exceptions off, a syntax error comes back as a discarded value instead of a json
    // exception, which callers expecting BadRequest would not catch. The discarded test must come
    // before the object test, or broken JSON would be reported as a wrong type.
    Json json = Json::parse(text, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/isFile);
    if (json.is_discarded()) throw BadRequest(fmt::format("{} is not JSON (expected {})", what, record));
    if (!json.is_object()) throw BadRequest(fmt::format("{} must be a JSON object ({})", what, record));
    return json;
}

// A text member; absent or null reads as "". Well-formed UTF-8 without NUL, at most `longest` bytes.
std::string Text(const Json& object, const char* name, const char* record, size_t longest = MAX_TEXT) {
    auto it = object.find(name);
    if (it == object.end() || it->is_null()) return "";
    if (!it->is_string()) throw BadRequest(fmt::format("{}.{} must be a string", record, name));
    std::string text = it->get<std::string>();
    // The limit counts bytes, not characters: 64 bytes hold 64 ASCII letters but only 21
    // three-byte characters.
    if (text.size() > longest)
        throw BadRequest(fmt::format("{}.{} is longer than {} bytes", record, name, longest));
    if (!IsCleanText(text))
        throw BadRequest(fmt::format("{}.{} must be UTF-8 text without NUL", record, name));
    return text;
}

std::string RequiredText(const Json& object, const char* name, const char* record,
                         size_t longest = MAX_TEXT) {
    std::string text = Text(object, name, record, longest);
    // Text folds absent, null and "" into the same empty string, so this one test refuses all
    // three.
    if (text.empty()) throw BadRequest(fmt::format("{}.{} is missing or empty", record, name));
    return text;
}

int64_t Integer(const Json& object, const char* name, const char* record) {
    auto it = object.find(name);
    if (it == object.end() || it->is_null()) throw BadRequest(fmt::format("{}.{} is missing", record, name));
    // A number written with a fraction or exponent, such as 1.0, is stored as floating point and
    // refused here even when its value is whole.
    if (!it->is_number_integer()) throw BadRequest(fmt::format("{}.{} must be an integer", record, name));
    // The library keeps non-negative integers as unsigned 64-bit, and get<int64_t> converts
    // without a range check. 9223372036854775808 would therefore come out negative if it were not
    // stopped first.
    if (it->is_number_unsigned() && it->get<uint64_t>() > uint64_t(INT64_MAX))
        throw BadRequest(fmt::format("{}.{} is out of range", record, name));
    return it->get<int64_t>();
}

// The type test is passed as a pointer to a Json member function, so one helper serves each type.
// Absent and null both pass, so a caller must still test the type before using the member. The
// message names GameConfig, which ties the helper to ReadConfigFile.
void CheckOptional(const Json& object, const char* name, bool (Json::*isType)() const noexcept,
                   const char* type) {
    auto it = object.find(name);
    if (it != object.end() && !it->is_null() && !((*it).*isType)())
        throw BadRequest(fmt::format("GameConfig.{} must be {}", name, type));
}

}  // namespace

bool IsCleanText(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        // Plain char may be signed, in which case bytes from 0x80 up would be negative and pass
        // for ASCII in the comparison below.
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead == 0) return false;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // The lead byte tells the sequence length. Bytes 0x80 to 0xbf can only continue a
        // sequence, so one found here gets length 0 and is refused.
        size_t length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 0;
        // The length test has to precede the inner loop, which reads text[i + k] without checking
        // bounds itself.
        if (length == 0 || lead > 0xf4 || i + length > text.size()) return false;
        // The mask keeps the lead byte's payload bits: 0x1f, 0x0f or 0x07 for lengths 2, 3 and 4.
        // For E2 82 AC the code starts as 0x2, becomes 0x82, then 0x20AC.
        uint32_t code = lead & (0x7f >> length);
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xc0) != 0x80) return false;
            code = (code << 6) | (next & 0x3f);
        }
        // Indexed by length: the smallest code point that needs that many bytes. C0 80 decodes to
        // 0, below 0x80, so it is refused as overlong and cannot stand in for NUL.
        static constexpr uint32_t LEAST[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < LEAST[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return false;
        i += length;
    }
    return true;
}

bool IsSafeName(const std::string& name) {
    // Refusing a leading dot also rules out "." and "..", while dots further in, as in "a..b", are
    // accepted.
    if (name.empty() || name.size() > 64 || name[0] == '.') return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                  c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

AuthenInfo ReadAuthenInfo(const std::string& body) {
    const char* R = "AuthenInfo";
    Json json = ParseObject(body, R);
    AuthenInfo info;
    info.device.developerDeviceId = RequiredText(json, "developerDeviceId", R, MAX_ID);
    info.device.advertisingId = Text(json, "advertisingId", R);
    info.device.bundleId = Text(json, "bundleId", R);
    info.device.platform = Text(json, "platform", R);
    info.device.country = Text(json, "country", R);
    info.device.device = Text(json, "device", R);
    info.device.osVersion = Text(json, "osVersion", R);
    info.nbUid = Text(json, "nbUid", R, MAX_ID);
    info.socialId = Text(json, "socialId", R);
    return info;
}

RemoteConfigRequestInfo ReadRemoteConfigRequestInfo(const std::string& body) {
    const char* R = "RemoteConfigRequestInfo";
    Json json = ParseObject(body, R);
    // The braces fill the struct in declaration order. The first three members are all strings, so
    // a swap would still compile and silently mix them up. Evaluation runs left to right, so the
    // first faulty member is the one reported.
    return {Text(json, "bundleId", R), Text(json, "nbUid", R, MAX_ID), Text(json, "platform", R),
            Integer(json, "buildNumber", R)};
}

VersionData ReadVersionData(const std::string& body) {
    const char* R = "VersionData";
    Json json = ParseObject(body, R);
    return {Text(json, "bundleId", R), Text(json, "platform", R)};
}

TrackingMessage ReadTrackingMessage(const std::string& body) {
    const char* R = "TrackingMessage";
    Json json = ParseObject(body, R);
    TrackingMessage message;
    message.bundleId = Text(json, "bundleId", R);
    message.nbUid = RequiredText(json, "nbUid", R, MAX_ID);
    // These values are checked but not kept. A wrong type or an overlong text in one of them
    // refuses the whole delivery.
    for (const char* name : {"country", "device", "platform", "osVersion", "nbSdkVersion"})
        Text(json, name, R);
    auto events = json.find("subMessages");
    if (events == json.end() || !events->is_array())
        throw BadRequest("TrackingMessage.subMessages must be an array of TrackingEvent");
    if (events->empty()) throw BadRequest("TrackingMessage.subMessages is empty");
    if (events->size() > MAX_EVENTS_PER_DELIVERY)
        throw BadRequest(
            fmt::format("TrackingMessage.subMessages holds more than {} events", MAX_EVENTS_PER_DELIVERY));
    for (size_t i = 0; i < events->size(); ++i) {
        const Json& e = (*events)[i];
        std::string record = fmt::format("subMessages[{}]", i);
        // Every event ends up in exactly one of the two lists. The index in a message is the
        // position in the incoming array: if the second of three events lacks its name,
        // subMessages holds two events and refused holds "subMessages[1].eventName is missing or
        // empty".
        try {
            if (!e.is_object()) throw BadRequest(record + " must be a TrackingEvent object");
            Event event;
            event.eventName = RequiredText(e, "eventName", record.c_str(), MAX_EVENT_NAME);
            auto value = e.find("value");
            // An absent or null value leaves event.value as Event initialises it; calling Text
            // unconditionally would assign "" instead.
            if (value != e.end() && !value->is_null())
                event.value = Text(e, "value", record.c_str(), MAX_EVENT_VALUE);
            event.timeInMs = Integer(e, "timeInMs", record.c_str());
            event.id = Text(e, "id", record.c_str(), MAX_ID);
            event.cfgId = Text(e, "cfgId", record.c_str());
            event.appVersion = Text(e, "appVersion", record.c_str());
            // Appending comes last, so an event that fails halfway never reaches the list.
            message.subMessages.push_back(std::move(event));
        } catch (const BadRequest& refused) {
            message.refused.push_back(refused.what());
        }
    }
    return message;
}

CrossPromoRequest ReadCrossPromoRequest(const std::string& body) {
    const char* R = "CrossPromoRequest";
    Json json = ParseObject(body, R);
    // The order here follows CrossPromoRequest, which starts with nbUid, unlike
    // RemoteConfigRequestInfo.
    return {Text(json, "nbUid", R, MAX_ID), Text(json, "platform", R), Text(json, "bundleId", R)};
}

PushRegistration ReadPushRegisterParams(const std::string& body) {
    const char* R = "PushRegisterParams";
    Json json = ParseObject(body, R);
    PushRegistration registration;
    registration.token = RequiredText(json, "token", R);
    registration.platform = Text(json, "platform", R);
    registration.nbUid = Text(json, "nbUid", R, MAX_ID);
    registration.bundleId = Text(json, "bundleId", R);
    registration.country = Text(json, "country", R);
    return registration;
}

Publication ReadConfigFile(const std::string& text) {
    Json json = ParseObject(text, "GameConfig", /*isFile=*/true);
    Publication publication;
    publication.cfgId = RequiredText(json, "cfgId", "GameConfig");
    if (!IsSafeName(publication.cfgId))
        throw BadRequest("GameConfig.cfgId may hold only letters, digits, '.', '_' and '-' (at most 64)");
    for (auto it = json.begin(); it != json.end(); ++it) {
        static const std::set<std::string> KNOWN = {"cfgId", "pushNotificationMinLevel", "debugCode",
                                                    "levelsData", "adsFrequencyDef"};
        if (!KNOWN.contains(it.key()))
            throw BadRequest(
                fmt::format("GameConfig has no member \"{}\" (it knows {})", it.key(),
                            "cfgId, pushNotificationMinLevel, debugCode, levelsData, adsFrequencyDef"));
    }
    CheckOptional(json, "pushNotificationMinLevel", &Json::is_number_integer, "an integer");
    CheckOptional(json, "debugCode", &Json::is_string, "a string");
    CheckOptional(json, "adsFrequencyDef", &Json::is_object, "an object");
    auto levels = json.find("levelsData");
    if (levels == json.end() || !levels->is_array() || levels->empty())
        throw BadRequest("GameConfig.levelsData must be a non-empty array of level names");
    for (const Json& level : *levels)
        if (!level.is_string() || level.get<std::string>().empty())
            throw BadRequest("GameConfig.levelsData must be a non-empty array of level names");
    // CheckOptional lets null through, so the object test is repeated before iterating. Inside the
    // object null is not accepted: a listed member must be an integer if it is present.
    if (auto ads = json.find("adsFrequencyDef"); ads != json.end() && ads->is_object()) {
        for (auto it = ads->begin(); it != ads->end(); ++it) {
            static const std::set<std::string> ADS = {"Interstitial", "RetryTime", "WaitingTime",
                                                      "NumOfRetry"};
            if (!ADS.contains(it.key()))
                throw BadRequest(fmt::format("GameConfig.adsFrequencyDef has no member \"{}\"", it.key()));
            if (!it->is_number_integer())
                throw BadRequest(fmt::format("GameConfig.adsFrequencyDef.{} must be an integer", it.key()));
        }
    }
    // The parsed object is written out whole, cfgId included. Comments were dropped by the parser,
    // and ordered_json keeps the members from being sorted by name.
    publication.body = json.dump();
    return publication;
}

// Copies named members only, so others are ignored rather than refused as in ReadConfigFile. Only
// campaignId is required; the rest become "" when absent.
Campaign ReadCampaignFile(const std::string& text) {
    const char* R = "CrossPromoResponse";
    Json json = ParseObject(text, R, /*isFile=*/true);
    Campaign campaign;
    campaign.campaignId = RequiredText(json, "campaignId", R);
    if (!IsSafeName(campaign.campaignId))
        throw BadRequest(
            "CrossPromoResponse.campaignId may hold only letters, digits, '.', '_' and '-' (at most 64)");
    campaign.name = Text(json, "name", R);
    campaign.clickedLink = Text(json, "clickedLink", R);
    campaign.impressionLink = Text(json, "impressionLink", R);
    campaign.bundleId = Text(json, "bundleId", R);
    campaign.appId = Text(json, "appId", R);
    campaign.resolution = Text(json, "resolution", R);
    return campaign;
}

bool IsPng(const std::string& bytes) {
    // Compares eight bytes and looks no further, so a truncated image passes. Input shorter than
    // the signature gives false.
    return bytes.starts_with("\x89PNG\r\n\x1a\n");
}

}  // namespace backend
