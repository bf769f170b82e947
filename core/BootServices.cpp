#include "core/BootServices.h"

#include "monetisation/PushMessagingManager.h"
#include "sdk/DeviceInfo.h"
#include "sdk/NubriskSDK.h"

BootServices& BootServices::Get() {
    static BootServices hooks = [] {
        BootServices linked;
        linked.Wire();
        return linked;
    }();
    return hooks;
}

void BootServices::Reset() {
    Get() = BootServices{};
}

void BootServices::WireLinkedServices() {
    Get() = BootServices{};
    Get().Wire();
}

void BootServices::Wire() {
    using Nubrisk::SDK::DeviceInfo;
    initDevice = [](std::function<void()> ready) { DeviceInfo::Instance()->Init(std::move(ready)); };
    isInternetConnected = [] { return Nubrisk::SDK::NubriskSDK::IsInternetConnected(); };
    storedUserId = [] { return DeviceInfo::Instance()->NBUID(); };
    requestUserId = [](const Nubrisk::GameInfo& info, IdCallback done) {
        return DeviceInfo::Instance()->RequestingNBUID(info, std::move(done));
    };
    Nubrisk::PushMessagingManager::countrySource = [] { return DeviceInfo::Instance()->Country(); };
}
