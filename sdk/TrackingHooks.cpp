/*
 * The menus' event hook becomes a lambda that looks the manager up for each event and so keeps no
 * pointer to it.
 */
#include "sdk/TrackingHooks.h"

#include "sdk/TrackingManager.h"
#include "ui/MenuServices.h"

namespace Nubrisk::SDK {

void ConnectTrackingHooks() {
    MenuServices::sendEvent = [](const std::string& name) { TrackingManager::Instance()->SendEvent(name); };
}

}  // namespace Nubrisk::SDK
