#pragma once
// Connects the install-attribution SDK at start and again on every resume.
#include <string>

#include "sdk/SingletonPersistentAutoCreate.h"

namespace Nubrisk {

class AttributionTracker : public Utilities::SingletonPersistentAutoCreate<AttributionTracker> {
public:
    // The attribution SDK's key for this app; a build setting.
    static inline std::string DEFAULT_ATTRIBUTION_API_KEY = "ZP4T7RQ2M9XK3W8BLN6V1CJH5DFG0SYA";
    std::string attributionAPIKey = DEFAULT_ATTRIBUTION_API_KEY;

    void Init();
    void ConnectAttribution();
    void OnApplicationPause(bool paused) override;
};

}  // namespace Nubrisk
