/*
 * Writes a log line for a schedule or cancel request and keeps no record of either, so cancelling
 * needs no earlier schedule.
 */
#include "monetisation/LocalNotificationNB.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include "engine/core/Fields.h"
#include "engine/core/Log.h"

ZP_COMPONENT(Nubrisk::LocalNotificationNB, "Nubrisk.LocalNotificationNB") {
    type.Field("AlertTitleID", &Nubrisk::LocalNotificationNB::AlertTitleID);
    type.Field("AlertDescriptionID", &Nubrisk::LocalNotificationNB::AlertDescriptionID);
    type.Method("CancelNotification", &Nubrisk::LocalNotificationNB::CancelNotification);
}

namespace Nubrisk {

void LocalNotificationNB::ScheduleNotification(std::chrono::system_clock::time_point when) {
    // Cut to whole seconds because fmt prints the fraction of a finer time point under %S; a time
    // ending in 05.9 is logged as 05.
    auto seconds = std::chrono::time_point_cast<std::chrono::seconds>(when);
    engine::Log::Info(
        fmt::format("[LocalNotification] ScheduleNotification {} / {} at {:%Y-%m-%d %H:%M:%S} UTC "
                    "(not shown on this platform)",
                    AlertTitleID, AlertDescriptionID, seconds));
}

void LocalNotificationNB::CancelNotification() {
    engine::Log::Info("[LocalNotification] CancelNotification " + AlertTitleID +
                      " (nothing is scheduled on this platform)");
}

}  // namespace Nubrisk
