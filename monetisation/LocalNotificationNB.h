#pragma once
// A local notification made in data: the localisation ids of its title and text. A desktop shows none; the
// calls are logged so a run shows when the game would have scheduled one.
#include <chrono>
#include <string>

#include "engine/core/Component.h"

namespace Nubrisk {

class LocalNotificationNB : public engine::Component {
public:
    std::string AlertTitleID;
    std::string AlertDescriptionID;

    void ScheduleNotification(std::chrono::system_clock::time_point when);
    void CancelNotification();
};

}  // namespace Nubrisk
