#pragma once
// The push-messaging SDK: a dependency check, then a registration token and incoming messages, each through
// its own event. The desktop stand-in (InstallPushSdkStandIn) answers the check as available, hands out a
// token kept in the persistent-data folder a moment after the check, and delivers the messages that a
// script line or a console command gives it. Without it the null twin reports the SDK as missing and never
// sends a token or a message.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/device/Sdks.h"

namespace engine {

// The SDK's dependency states; only AVAILABLE lets the game subscribe.
enum class PushDependencyStatus : int32_t {
    AVAILABLE = 0,
    UNAVAILABLE_DISABLED = 1,
    UNAVAILABLE_INVALID = 2,
    UNAVAILABLE_MISSING = 3,
    UNAVAILABLE_PERMISSION = 4,
    UNAVAILABLE_UPDATING = 5,
    UNAVAILABLE_UPDATEREQUIRED = 6,
    UNAVAILABLE_OTHER = 7,
};
std::string_view ToString(PushDependencyStatus status);

struct PushNotification {
    std::string title;
    std::string body;
};

// One received message; a data-only message has no notification part.
struct PushMessage {
    std::string from;
    std::optional<PushNotification> notification;
};

struct PushTokenEvent {
    std::string token;
};

struct PushMessageEvent {
    PushMessage message;
};

class NullPushSdk;

class PushSdk : public Sdk {
public:
    static constexpr SdkKind kKind = SdkKind::Push;
    using Null = NullPushSdk;
    using TokenHandler = std::function<void(const Sdk& sender, const PushTokenEvent&)>;
    using MessageHandler = std::function<void(const Sdk& sender, const PushMessageEvent&)>;

    // Checks (and on a phone, fixes) what the SDK needs; `done` runs once with the result.
    virtual void CheckAndFixDependencies(std::function<void(PushDependencyStatus)> done) = 0;

    void SubscribeTokenReceived(TokenHandler handler) { tokenHandlers_.push_back(std::move(handler)); }
    void SubscribeMessageReceived(MessageHandler handler) { messageHandlers_.push_back(std::move(handler)); }

    // A message arrives from the push service (the stand-in's script and console entry). False when the
    // SDK drops it (the null twin).
    virtual bool Deliver(PushMessage message) = 0;

    const std::string& token() const { return token_; }

protected:
    void RaiseToken(std::string token);
    void RaiseMessage(const PushMessage& message);

private:
    std::string token_;
    std::vector<TokenHandler> tokenHandlers_;
    std::vector<MessageHandler> messageHandlers_;
};

class NullPushSdk final : public PushSdk {
public:
    std::string_view name() const override { return "null"; }
    void CheckAndFixDependencies(std::function<void(PushDependencyStatus)> done) override;
    bool Deliver(PushMessage message) override;
};

// The desktop stand-in.
class StandInPushSdk final : public PushSdk {
public:
    // Seconds of game time between the dependency check and the token.
    static inline double tokenDelay = 1.0;
    static constexpr std::string_view TOKEN_FILE = "push_token";

    std::string_view name() const override { return "desktop push"; }
    void CheckAndFixDependencies(std::function<void(PushDependencyStatus)> done) override;
    bool Deliver(PushMessage message) override;

private:
    bool checked_ = false;
    std::shared_ptr<int> life_ = std::make_shared<int>();  // the waiting token routine checks it
};

// Registers the desktop stand-in for the run (the app does this at start; tests that want it call it too).
void InstallPushSdkStandIn();

}  // namespace engine
