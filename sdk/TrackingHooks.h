#pragma once
// Points the menu views' analytics hook (ui/MenuServices.h) at the tracking manager.
namespace Nubrisk::SDK {
void ConnectTrackingHooks();
}
