#pragma once

#include <cstdint>

#include <nlohmann/json_fwd.hpp>

#include "engine/nrbf/Binding.h"
#include "sdk/RecordLibrary.h"

// The advert frequency rules of the configuration, in seconds and counts.
struct AdsFrequencyDef {
    int32_t Interstitial = 90;  // between two interstitials
    int32_t RetryTime = 10;     // before reloading an advert that failed to load
    int32_t WaitingTime = 300;  // before reloading after too many failures
    int32_t NumOfRetry = 3;     // failures before the long wait

    bool operator==(const AdsFrequencyDef&) const = default;
};

// Members absent from the JSON keep their defaults.
void from_json(const nlohmann::json& json, AdsFrequencyDef& out);
void from_json(const nlohmann::ordered_json& json, AdsFrequencyDef& out);

template <>
struct engine::nrbf::Schema<AdsFrequencyDef> {
    static constexpr auto Describe() {
        using T = AdsFrequencyDef;
        return Class<T>("AdsFrequencyDef", Nubrisk::RECORD_LIBRARY, Field("Interstitial", &T::Interstitial),
                        Field("RetryTime", &T::RetryTime), Field("WaitingTime", &T::WaitingTime),
                        Field("NumOfRetry", &T::NumOfRetry));
    }
};
