/*
 * Connects the attribution SDK with the component's key, from Init and again whenever the app
 * returns from a pause; Connect is called only if getAttributionInstance succeeds, so a failed
 * attempt is repeated at the next return.
 */
#include "monetisation/AttributionTracker.h"

#include "engine/core/Fields.h"
#include "engine/device/AttributionSdk.h"
#include "engine/device/Sdks.h"

ZP_COMPONENT(Nubrisk::AttributionTracker, "Nubrisk.AttributionTracker") {
    type.Field("attributionAPIKey", &Nubrisk::AttributionTracker::attributionAPIKey);
}

namespace Nubrisk {

void AttributionTracker::Init() {
    ConnectAttribution();
}

void AttributionTracker::ConnectAttribution() {
    auto& sdk = engine::Sdks::Get<engine::AttributionSdk>();
    if (sdk.getAttributionInstance(attributionAPIKey)) sdk.Connect();
}

void AttributionTracker::OnApplicationPause(bool paused) {
    if (!paused) ConnectAttribution();
}

}  // namespace Nubrisk
