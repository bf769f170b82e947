/*
 * Turns JSON into the configuration records, checking the type of each member before it is
 * assigned. Both JSON flavours, sorted and ordered, go through the same templates, and the
 * from_json overloads at the end are thin entry points into them. Members are assigned one after
 * another, so when a wrong type throws, those read earlier have already changed in the target.
 */
#include "sdk/GameConfig.h"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <utility>

namespace {

// Absent and null members leave `out` alone, like the engine's JSON utility; anything of another type is
// refused, so a broken configuration never half-loads unnoticed.
template <class Json>
const Json* Member(const Json& json, const char* record, const char* name) {
    if (!json.is_object()) throw std::runtime_error(std::string(record) + ": expected a JSON object");
    const auto found = json.find(name);
    // The pointer refers into the caller's JSON value and is valid only while that value lives
    // unchanged.
    return found == json.end() || found->is_null() ? nullptr : &*found;
}

[[noreturn]] void WrongType(const char* record, const char* name, const char* expected) {
    throw std::runtime_error(std::string(record) + "." + name + ": expected " + expected);
}

template <class Json>
void ReadInt(const Json& json, const char* record, const char* name, int32_t& out) {
    const Json* member = Member(json, record, name);
    if (member == nullptr) return;
    if (member->is_number_integer()) {
        const auto value = member->template get<int64_t>();
        // Unsigned numbers are range-checked in their own type because the signed copy can wrap:
        // 18446744073709551615 becomes -1 as int64_t and would pass. A number such as 3.0 is
        // stored as floating point and never gets this far.
        if (member->is_number_unsigned() ? std::in_range<int32_t>(member->template get<uint64_t>())
                                         : std::in_range<int32_t>(value)) {
            out = static_cast<int32_t>(value);
            return;
        }
    }
    WrongType(record, name, "a 32-bit integer");
}

template <class Json>
void ReadText(const Json& json, const char* record, const char* name, std::string& out) {
    const Json* member = Member(json, record, name);
    if (member == nullptr) return;
    if (!member->is_string()) WrongType(record, name, "a text");
    out = member->template get<std::string>();
}

template <class Json>
void ReadAds(const Json& json, AdsFrequencyDef& out) {
    constexpr const char* kRecord = "AdsFrequencyDef";
    ReadInt(json, kRecord, "Interstitial", out.Interstitial);
    ReadInt(json, kRecord, "RetryTime", out.RetryTime);
    ReadInt(json, kRecord, "WaitingTime", out.WaitingTime);
    ReadInt(json, kRecord, "NumOfRetry", out.NumOfRetry);
}

template <class Json>
void ReadConfig(const Json& json, Nubrisk::GameConfig& out) {
    constexpr const char* kRecord = "GameConfig";
    ReadText(json, kRecord, "cfgId", out.cfgId);
    ReadInt(json, kRecord, "pushNotificationMinLevel", out.pushNotificationMinLevel);
    ReadText(json, kRecord, "debugCode", out.debugCode);
    if (const Json* levels = Member(json, kRecord, "levelsData")) {
        if (!levels->is_array()) WrongType(kRecord, "levelsData", "an array of texts");
        // Names gather in a local list, so a bad element throws before levelsData is touched. An
        // empty array still sets levelsData, to an empty list, which differs from none.
        std::vector<std::string> names;
        for (const Json& name : *levels) {
            if (!name.is_string()) WrongType(kRecord, "levelsData", "an array of texts");
            names.push_back(name.template get<std::string>());
        }
        out.levelsData = std::move(names);
    }
    if (const Json* ads = Member(json, kRecord, "adsFrequencyDef")) {
        // Starting from a fresh record means members missing in the JSON take the record's
        // defaults, not values already held by out.
        AdsFrequencyDef rules;
        ReadAds(*ads, rules);
        out.adsFrequencyDef = rules;
    }
}

}  // namespace

// These overloads sit in the global namespace because the JSON library finds from_json by
// argument-dependent lookup, in the namespace of the record. The GameConfig pair is in Nubrisk for
// the same reason.
void from_json(const nlohmann::json& json, AdsFrequencyDef& out) {
    ReadAds(json, out);
}
void from_json(const nlohmann::ordered_json& json, AdsFrequencyDef& out) {
    ReadAds(json, out);
}

namespace Nubrisk {

void from_json(const nlohmann::json& json, GameConfig& out) {
    ReadConfig(json, out);
}
void from_json(const nlohmann::ordered_json& json, GameConfig& out) {
    ReadConfig(json, out);
}

}  // namespace Nubrisk
