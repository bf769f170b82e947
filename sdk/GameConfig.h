#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/nrbf/Binding.h"
#include "sdk/AdsFrequencyDef.h"
#include "sdk/RecordLibrary.h"

namespace Nubrisk {

// The remote configuration: read from JSON, stored offline and shipped as a binary object stream.
struct GameConfig {
    std::string cfgId = "localConfig";
    int32_t pushNotificationMinLevel = 15;
    std::string debugCode;
    std::optional<std::vector<std::string>> levelsData;  // none until a configuration lists levels
    std::optional<AdsFrequencyDef> adsFrequencyDef;

    bool operator==(const GameConfig&) const = default;
};

// Members absent from the JSON (or null) keep their defaults; a member of the wrong JSON type throws
// std::runtime_error naming it.
void from_json(const nlohmann::json& json, GameConfig& out);
void from_json(const nlohmann::ordered_json& json, GameConfig& out);

}  // namespace Nubrisk

template <>
struct engine::nrbf::Schema<Nubrisk::GameConfig> {
    static constexpr auto Describe() {
        using T = Nubrisk::GameConfig;
        return Class<T>("Nubrisk.GameConfig", Nubrisk::RECORD_LIBRARY, Field("cfgId", &T::cfgId),
                        Field("pushNotificationMinLevel", &T::pushNotificationMinLevel),
                        Field("debugCode", &T::debugCode), Field("levelsData", &T::levelsData),
                        Field("adsFrequencyDef", &T::adsFrequencyDef));
    }
};
