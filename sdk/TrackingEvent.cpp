/*
 * Analytics events are turned into JSON and back here. Both from_json overloads run the same
 * ReadEvent template, so plain and ordered JSON obey identical rules. ReadEvent finds its members
 * through Member, which treats absent and null alike, and reports a wrong type by throwing.
 */
#include "sdk/TrackingEvent.h"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <utility>

namespace Nubrisk::SDK {
namespace {

template <class Json>
const Json* Member(const Json& json, const char* name) {
    if (!json.is_object()) throw std::runtime_error("TrackingEvent: expected a JSON object");
    const auto found = json.find(name);
    // The pointer leads into `json` and is valid only while that object lives unchanged.
    return found == json.end() || found->is_null() ? nullptr : &*found;
}

template <class Json>
void ReadText(const Json& json, const char* name, std::string& out) {
    const Json* member = Member(json, name);
    if (member == nullptr) return;
    if (!member->is_string())
        throw std::runtime_error(std::string("TrackingEvent.") + name + ": expected a text");
    out = member->template get<std::string>();
}

// Members are assigned as they are read, so a throw leaves `out` with the earlier ones already
// changed.
template <class Json>
void ReadEvent(const Json& json, TrackingEvent& out) {
    ReadText(json, "eventName", out.eventName);
    // ReadText needs a plain string, so the text goes through a local before it fills the
    // optional. A none that was written as "" comes back as an empty text, not as none.
    if (Member(json, "value") != nullptr) {
        std::string value;
        ReadText(json, "value", value);
        out.value = std::move(value);
    }
    if (const Json* time = Member(json, "timeInMs")) {
        // The parser keeps non-negative integers as unsigned, so they need a range check before
        // the signed read: 9223372036854775808 is one too large and is refused. Negative integers
        // pass, while 5.0 fails because it is stored as a floating-point number.
        if (!time->is_number_integer() ||
            (time->is_number_unsigned() && !std::in_range<int64_t>(time->template get<uint64_t>()))) {
            throw std::runtime_error("TrackingEvent.timeInMs: expected a 64-bit integer");
        }
        out.timeInMs = time->template get<int64_t>();
    }
    ReadText(json, "id", out.id);
    ReadText(json, "cfgId", out.cfgId);
    ReadText(json, "appVersion", out.appVersion);
}

}  // namespace

TrackingEvent::TrackingEvent(std::string name, std::optional<std::string> value, int64_t timeInMs,
                             std::string id, std::string cfgId, std::string appVersion)
    : eventName(std::move(name)),
      value(std::move(value)),
      timeInMs(timeInMs),
      id(std::move(id)),
      cfgId(std::move(cfgId)),
      appVersion(std::move(appVersion)) {}

void to_json(nlohmann::ordered_json& json, const TrackingEvent& event) {
    // ordered_json keeps the members in the order given here; the plain json type would sort them
    // by name.
    json = nlohmann::ordered_json{{"eventName", event.eventName}, {"value", event.value.value_or("")},
                                  {"timeInMs", event.timeInMs},   {"id", event.id},
                                  {"cfgId", event.cfgId},         {"appVersion", event.appVersion}};
}

void from_json(const nlohmann::ordered_json& json, TrackingEvent& out) {
    ReadEvent(json, out);
}
void from_json(const nlohmann::json& json, TrackingEvent& out) {
    ReadEvent(json, out);
}

}  // namespace Nubrisk::SDK
