#pragma once
// The app's request bodies and the admin commands' input files, read and checked. Every reader throws
// BadRequest with a message fit for the answer (which member is wrong and why).
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "backend/Store.h"

namespace backend {

struct BadRequest : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Names that become parts of addresses (cfgId, campaignId): letters, digits, '.', '_' and '-', at most 64,
// not starting with '.'.
bool IsSafeName(const std::string& name);

// AuthenInfo.
struct AuthenInfo {
    Device device;
    std::string nbUid;
    std::string socialId;
};
AuthenInfo ReadAuthenInfo(const std::string& body);

// RemoteConfigRequestInfo.
struct RemoteConfigRequestInfo {
    std::string bundleId;
    std::string nbUid;
    std::string platform;
    int64_t buildNumber = 0;
};
RemoteConfigRequestInfo ReadRemoteConfigRequestInfo(const std::string& body);

// VersionData.
struct VersionData {
    std::string bundleId;
    std::string platform;
};
VersionData ReadVersionData(const std::string& body);

// Longest text members, in bytes (the same on both stores): event names, event values, user and session ids;
// every other text member of a request.
constexpr size_t MAX_EVENT_NAME = 128;
constexpr size_t MAX_EVENT_VALUE = 2048;
constexpr size_t MAX_ID = 64;
constexpr size_t MAX_TEXT = 256;

// True when `text` is well-formed UTF-8 (no overlong forms, no surrogates) without NUL.
bool IsCleanText(std::string_view text);

// TrackingMessage: the delivery's user id and its events (subMessages). Events that are not well-formed
// TrackingEvents are left out of subMessages, each with its reason in `refused`; only a body that is not a
// batch at all (not an object, no user id, no event list) throws BadRequest.
struct TrackingMessage {
    std::string bundleId;
    std::string nbUid;
    std::vector<Event> subMessages;
    std::vector<std::string> refused;
};
// Most events one delivery may carry (the app sends five at a time).
constexpr size_t MAX_EVENTS_PER_DELIVERY = 500;
TrackingMessage ReadTrackingMessage(const std::string& body);

// CrossPromoRequest.
struct CrossPromoRequest {
    std::string nbUid;
    std::string platform;
    std::string bundleId;
};
CrossPromoRequest ReadCrossPromoRequest(const std::string& body);

// PushRegisterParams.
PushRegistration ReadPushRegisterParams(const std::string& body);

// A configuration file to publish: a JSON object with a safe, non-empty `cfgId` and a non-empty `levelsData` of
// level names; the members the app reads must have their types, and a member it does not know is refused (a
// misspelt key would otherwise reach every player as nothing). The publication's body is the file as compact JSON, members in their order.
Publication ReadConfigFile(const std::string& text);

// A campaign file: CrossPromoResponse's members (`imageLink` is ignored: the backend serves the image).
Campaign ReadCampaignFile(const std::string& text);

// True when `bytes` start with the PNG signature.
bool IsPng(const std::string& bytes);

}  // namespace backend
