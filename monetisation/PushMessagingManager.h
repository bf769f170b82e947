#pragma once
// Registers the device's push token with the maker's backend once the player has gone far enough (the level
// progression raises the push-start channel) and both the user id and the token are known; relays the body of
// each received push message to MessageNotifyEvent.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Routine.h"
#include "sdk/SingletonPersistent.h"

class StringEvent;
namespace engine {
class Sdk;
struct PushTokenEvent;
struct PushMessageEvent;
}  // namespace engine

namespace Nubrisk {

struct GameInfo;

class PushMessagingManager : public Utilities::SingletonPersistent<PushMessagingManager> {
public:
    // Body of the registration, members in this order.
    struct PushRegisterParams {
        std::string token;
        std::string platform = "PSH";
        std::string nbUid;
        std::string bundleId;
        std::string country;
    };

    static constexpr std::string_view PUSH_REGISTER_API = "player/push/registration";
    static constexpr std::string_view TAG = "[PUSHWIRE]";

    StringEvent* MessageNotifyEvent = nullptr;
    std::shared_ptr<const GameInfo> gameInfo;
    std::string token;
    std::string nbuid;
    bool isSetUp = false;
    bool isInitCall = false;

    // Once only: later calls keep the first user id.
    void SetupInfo(std::shared_ptr<const GameInfo> info, const std::string& NBUID);
    void OnInitializePushMessenger();
    void InitPushDelegate();
    void OnTokenReceived(const engine::Sdk& sender, const engine::PushTokenEvent& event);
    void OnMessageReceived(const engine::Sdk& sender, const engine::PushMessageEvent& event);
    engine::Routine StartRegisterPN();

    // Where the registration's country comes from: the device identity once it is linked, until then the
    // device's locale.
    static inline std::function<std::string()> countrySource;

    // The registration has been answered (whatever the answer); tests wait for it.
    bool hasSentRegistration = false;
};

}  // namespace Nubrisk
