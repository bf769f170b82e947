#include "engine/device/AttributionSdk.h"

#include <memory>

#include "engine/core/Log.h"

namespace engine {

bool IsAttributionKey(std::string_view apiKey) {
    if (apiKey.size() != 32) return false;
    for (char c : apiKey)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

bool StandInAttributionSdk::getAttributionInstance(std::string_view apiKey) {
    hasInstance_ = IsAttributionKey(apiKey);
    // The key is a build setting, not a secret, but it has no place in the log either.
    if (!hasInstance_) Log::Error("Attribution: the app key is not a 32-character upper-case key");
    return hasInstance_;
}

void StandInAttributionSdk::Connect() {
    if (!hasInstance_) {
        Log::Warning("Attribution: connect without an instance; ignored");
        return;
    }
    ++connections_;
    Log::Info("Attribution: connected (" + std::to_string(connections_) + ")");
}

void InstallAttributionSdkStandIn() {
    Sdks::Register<AttributionSdk>([] { return std::make_unique<StandInAttributionSdk>(); });
}

}  // namespace engine
