#pragma once
// Asks the backend for the newest build of the app in the store and remembers whether it is newer than the
// running one. A component of the start-up scene: the start-up starts the check when online (and again when
// connectivity returns); the game view waits while IsChecking, shows the update view when
// HasNewVersionOnStore, and calls ResetChecker so it is shown once.
#include <functional>
#include <string_view>

#include "engine/core/Routine.h"
#include "sdk/GameInfo.h"
#include "sdk/SingletonBehavior.h"

namespace Nubrisk::SDK {

class NewVersionChecker : public Utilities::SingletonBehavior<NewVersionChecker> {
public:
    static constexpr std::string_view UPDATER_API = "rc/build";
    static constexpr std::string_view TAG = "[NewVersionChecker]";

    // Starts a check unless one runs or an earlier one got a usable answer.
    void StartCheckingNewVersion(GameInfo gameInfo);
    void ResetChecker() { hasNewBuildVersion = false; }

    bool IsChecking() const { return static_cast<bool>(checkingRoutine); }
    bool HasNewVersionOnStore() const { return hasNewBuildVersion; }
    bool IsNewVersionChecked() const { return isNewVersionChecked; }

    // Called when a check finds a newer build in the store (after hasNewBuildVersion is set), for whoever
    // prompts the player; may be empty.
    std::function<void()> onNewVersionFound;

private:
    engine::Routine CheckingNewVersion(GameInfo gameInfo);

    bool isNewVersionChecked = false;
    engine::RoutineHandle checkingRoutine;
    bool hasNewBuildVersion = false;
};

}  // namespace Nubrisk::SDK
