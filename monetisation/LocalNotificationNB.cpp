#include "monetisation/LocalNotificationNB.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include "engine/core/Fields.h"
#include "sdk/Logger.h"

ZP_COMPONENT(Nubrisk::LocalNotificationNB, "Nubrisk.LocalNotificationNB") {
    type.Field("AlertTitleID", &Nubrisk::LocalNotificationNB::AlertTitleID);
    type.Field("AlertDescriptionID", &Nubrisk::LocalNotificationNB::AlertDescriptionID);
    type.Method("CancelNotification", &Nubrisk::LocalNotificationNB::CancelNotification);
}

namespace Nubrisk {

namespace {
constexpr std::string_view TAG = "[LocalNotification]";
}

void LocalNotificationNB::ScheduleNotification(std::chrono::system_clock::time_point when) {
    auto seconds = std::chrono::time_point_cast<std::chrono::seconds>(when);
    Logger::Info(
        fmt::format("ScheduleNotification {} / {} at {:%Y-%m-%d %H:%M:%S} UTC (not shown on this platform)",
                    AlertTitleID, AlertDescriptionID, seconds),
        TAG);
}

void LocalNotificationNB::CancelNotification() {
    Logger::Info("CancelNotification " + AlertTitleID + " (nothing scheduled on this platform)", TAG);
}

}  // namespace Nubrisk
