#include "engine/device/PushSdk.h"

#include <filesystem>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/device/KeptId.h"

namespace engine {

std::string_view ToString(PushDependencyStatus status) {
    switch (status) {
        case PushDependencyStatus::AVAILABLE:
            return "Available";
        case PushDependencyStatus::UNAVAILABLE_DISABLED:
            return "UnavailableDisabled";
        case PushDependencyStatus::UNAVAILABLE_INVALID:
            return "UnavailableInvalid";
        case PushDependencyStatus::UNAVAILABLE_MISSING:
            return "UnavailableMissing";
        case PushDependencyStatus::UNAVAILABLE_PERMISSION:
            return "UnavailablePermission";
        case PushDependencyStatus::UNAVAILABLE_UPDATING:
            return "UnavailableUpdating";
        case PushDependencyStatus::UNAVAILABLE_UPDATEREQUIRED:
            return "UnavailableUpdaterequired";
        case PushDependencyStatus::UNAVAILABLE_OTHER:
            return "UnavailableOther";
    }
    return "UnavailableOther";
}

void PushSdk::RaiseToken(std::string token) {
    // Stored before the handlers run, so one that calls token() on the sender already sees the new
    // value.
    token_ = std::move(token);
    PushTokenEvent event{token_};
    // Copies: a handler may subscribe another one.
    auto handlers = tokenHandlers_;
    // Pushing into the live vector could reallocate it and break this loop. A handler added during
    // the loop is first called for the next event.
    for (auto& handler : handlers) handler(*this, event);
}

void PushSdk::RaiseMessage(const PushMessage& message) {
    PushMessageEvent event{message};
    auto handlers = messageHandlers_;
    for (auto& handler : handlers) handler(*this, event);
}

void NullPushSdk::CheckAndFixDependencies(std::function<void(PushDependencyStatus)> done) {
    if (done) done(PushDependencyStatus::UNAVAILABLE_MISSING);
}

bool NullPushSdk::Deliver(PushMessage) {
    Log::Warning("Push: no push SDK on this build; the message is dropped");
    return false;
}

namespace {

// The token comes a moment after the check, as on a phone, where it takes a trip to the push service.
Routine SendTokenLater(StandInPushSdk* sdk, std::weak_ptr<int> alive, double delay,
                       std::function<void(StandInPushSdk*)> raise) {
    // The SDK may be destroyed during the wait, so its life is tested afterwards, before the raw
    // pointer is used. The parameters are taken by value to stay valid across the suspension.
    co_await WaitForSeconds(delay);
    if (!alive.expired()) raise(sdk);
}

}  // namespace

void StandInPushSdk::CheckAndFixDependencies(std::function<void(PushDependencyStatus)> done) {
    if (done) done(PushDependencyStatus::AVAILABLE);
    // Repeated checks each get their answer, but only the first one on this object starts a token
    // routine.
    if (checked_) return;
    checked_ = true;
    // The routine receives life_ as a weak pointer, so it does not keep the SDK alive. The lambda
    // is written inside this member because RaiseToken is protected and the free routine could not
    // call it.
    Routines::Get().Start(SendTokenLater(this, life_, tokenDelay, [](StandInPushSdk* sdk) {
        auto folder = std::filesystem::path(Application::persistentDataPath());
        std::error_code ec;
        // The error_code form does not throw; if the folder is missing after this, LoadOrMakeId
        // logs the failed write and still returns a token.
        std::filesystem::create_directories(folder, ec);
        sdk->RaiseToken(LoadOrMakeId((folder / TOKEN_FILE).string(), IdForm::Hex32, "push token"));
        Log::Info("Push: registration token issued");
    }));
}

bool StandInPushSdk::Deliver(PushMessage message) {
    Log::Info("Push: message from " + message.from);
    RaiseMessage(message);
    return true;
}

void InstallPushSdkStandIn() {
    Sdks::Register<PushSdk>([] { return std::make_unique<StandInPushSdk>(); });
}

}  // namespace engine
