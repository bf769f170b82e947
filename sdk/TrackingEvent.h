#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/nrbf/Binding.h"
#include "sdk/RecordLibrary.h"

namespace Nubrisk::SDK {

// One analytics event as queued, stored in "tracking.bin" and sent in a delivery.
struct TrackingEvent {
    TrackingEvent() = default;
    TrackingEvent(std::string name, std::optional<std::string> value, int64_t timeInMs, std::string id,
                  std::string cfgId, std::string appVersion);

    std::string eventName;
    std::optional<std::string> value;  // none when the event has no value
    int64_t timeInMs = 0;
    std::string id;
    std::string cfgId;
    std::string appVersion;

    bool operator==(const TrackingEvent&) const = default;
};

// Compact JSON with the members in declaration order; a value that is none is written as "".
void to_json(nlohmann::ordered_json& json, const TrackingEvent& event);
// Members absent (or null) keep their defaults; a member of the wrong JSON type throws std::runtime_error.
void from_json(const nlohmann::ordered_json& json, TrackingEvent& out);
void from_json(const nlohmann::json& json, TrackingEvent& out);

}  // namespace Nubrisk::SDK

template <>
struct engine::nrbf::Schema<Nubrisk::SDK::TrackingEvent> {
    static constexpr auto Describe() {
        using T = Nubrisk::SDK::TrackingEvent;
        return Class<T>("Nubrisk.SDK.TrackingEvent", Nubrisk::RECORD_LIBRARY,
                        Field("eventName", &T::eventName), Field("value", &T::value),
                        Field("timeInMs", &T::timeInMs), Field("id", &T::id), Field("cfgId", &T::cfgId),
                        Field("appVersion", &T::appVersion));
    }
};
