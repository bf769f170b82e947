/*
 * Registers a push token with the backend and passes message bodies on to a game event. SetupInfo
 * supplies the user id and build settings, OnInitializePushMessenger starts the dependency check
 * and the registration routine, and the token arrives through the SDK's callback. The two calls
 * may come in either order, since the routine waits until both the set-up flag and a token are
 * there. The SDK callbacks reach the manager through a Ref, so one that arrives after it is gone
 * does nothing.
 */
#include "monetisation/PushMessagingManager.h"

#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/Fields.h"
#include "engine/device/DeviceServices.h"
#include "engine/device/PushSdk.h"
#include "engine/device/Sdks.h"
#include "engine/net/WebRequest.h"
#include "gameplay/StringEvent.h"
#include "sdk/GameInfo.h"
#include "sdk/Logger.h"
#include "sdk/UtilsRequest.h"

ZP_COMPONENT(Nubrisk::PushMessagingManager, "Nubrisk.PushMessagingManager") {
    type.Field("MessageNotifyEvent", &Nubrisk::PushMessagingManager::MessageNotifyEvent);
    type.Method("OnInitializePushMessenger", &Nubrisk::PushMessagingManager::OnInitializePushMessenger);
}

namespace Nubrisk {

namespace {

// The ordered object keeps its members in the order written here; nlohmann's plain json would sort
// them by key.
nlohmann::ordered_json ToJson(const PushMessagingManager::PushRegisterParams& p) {
    return {{"token", p.token},
            {"platform", p.platform},
            {"nbUid", p.nbUid},
            {"bundleId", p.bundleId},
            {"country", p.country}};
}

}  // namespace

void PushMessagingManager::SetupInfo(std::shared_ptr<const GameInfo> info, const std::string& NBUID) {
    if (isSetUp) return;
    gameInfo = std::move(info);
    nbuid = NBUID;
    isSetUp = true;
}

void PushMessagingManager::OnInitializePushMessenger() {
    // A second call would subscribe the handlers again and start a second registration routine.
    if (isInitCall) return;
    isInitCall = true;
    engine::Ref<PushMessagingManager> self = this;
    engine::Sdks::Get<engine::PushSdk>().CheckAndFixDependencies([self](engine::PushDependencyStatus status) {
        PushMessagingManager* manager = self.Get();
        if (!manager) return;
        if (status == engine::PushDependencyStatus::AVAILABLE)
            manager->InitPushDelegate();
        else
            Logger::Error(
                "Could not resolve all Pushwire dependencies: " + std::string(engine::ToString(status)), TAG);
    });
    // Started without waiting for the dependency check to answer: while token is empty the routine
    // just looks again each frame and sends nothing.
    StartRoutine(StartRegisterPN());
}

void PushMessagingManager::InitPushDelegate() {
    engine::Ref<PushMessagingManager> self = this;
    auto& sdk = engine::Sdks::Get<engine::PushSdk>();
    sdk.SubscribeTokenReceived([self](const engine::Sdk& sender, const engine::PushTokenEvent& event) {
        if (PushMessagingManager* manager = self.Get()) manager->OnTokenReceived(sender, event);
    });
    sdk.SubscribeMessageReceived([self](const engine::Sdk& sender, const engine::PushMessageEvent& event) {
        if (PushMessagingManager* manager = self.Get()) manager->OnMessageReceived(sender, event);
    });
}

void PushMessagingManager::OnTokenReceived(const engine::Sdk&, const engine::PushTokenEvent& event) {
    token = event.token;
    // The token identifies the device to the push service: never in the log.
    Logger::Info("Received Registration Token: ", TAG);
}

void PushMessagingManager::OnMessageReceived(const engine::Sdk&, const engine::PushMessageEvent& event) {
    try {
        const engine::PushMessage& message = event.message;
        Logger::Info("Received a new message from: " + message.from, TAG);
        // The throw goes to the catch below, so a message without a notification is logged as an
        // error and raises no event.
        if (!message.notification) throw std::runtime_error("the message has no notification part");
        Logger::Info("Title: " + message.notification->title, TAG);
        Logger::Info("Body: " + message.notification->body, TAG);
        if (MessageNotifyEvent) MessageNotifyEvent->Raise(message.notification->body);
    } catch (const std::exception& e) {
        Logger::Error(e.what(), "[OnMessageReceived]");
    }
}

engine::Routine PushMessagingManager::StartRegisterPN() {
    while (!isSetUp || token.empty()) co_await engine::NextFrame();
    PushRegisterParams params;
    params.token = token;
    params.nbUid = nbuid;
    params.bundleId = engine::Application::identifier;
    params.country = countrySource ? countrySource() : engine::DeviceServices::Get().GetLocale().country;
    // isSetUp says that SetupInfo ran, not that it was given settings, so the pointer is checked
    // before use. On this path hasSentRegistration stays false.
    if (!gameInfo) {
        Logger::Error("Push registration without build settings; not sent", TAG);
        co_return;
    }
    std::string body = ToJson(params).dump();
    // PUSH_REGISTER_API has no leading slash and none is added here, so the base address has to
    // end with one.
    auto request = Utils::GetRequest(gameInfo->ApiBaseUrl() + std::string(PUSH_REGISTER_API), "POST",
                                     gameInfo->nubriskToken, std::vector<uint8_t>(body.begin(), body.end()));
    co_await request->Send();
    if (request->isNetworkError() || request->isHttpError())
        Logger::Info("Requesting failed: " + request->error(), TAG);
    else if (request->responseCode() != 200)
        Logger::Info("Response code: " + std::to_string(request->responseCode()), TAG);
    // Set after network errors and bad response codes too; the routine ends here and does not try
    // again.
    hasSentRegistration = true;
    // The request is released with the last handle, here.
}

}  // namespace Nubrisk
