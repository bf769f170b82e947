#pragma once
// Analytics events: each is stamped (time, session id, configuration id, app version), passed to the social
// SDK, and queued (at most MAX_QUEUE, oldest dropped first). The queue is delivered to the backend in
// batches of MAX_EVENTS: at once when MAX_EVENTS are waiting, else WAITING_TIME seconds after the first;
// never before the user id is known. It is written to "tracking.bin" on every pause (a normal quit pauses
// first) and read back at the next start.
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Routine.h"
#include "sdk/GameInfo.h"
#include "sdk/SingletonPersistentAutoCreate.h"
#include "sdk/TrackingEvent.h"

namespace Nubrisk::SDK {

class TrackingManager : public Utilities::SingletonPersistentAutoCreate<TrackingManager> {
public:
    using Clock = std::chrono::system_clock;

    static constexpr int MAX_SESSION_INTERRUPTED_TIME = 60;
    static constexpr int MAX_QUEUE = 3000;
    static constexpr std::string_view TRACKING_SAVE = "tracking.bin";
    static constexpr float WAITING_TIME = 10.0f;
    static constexpr int MAX_EVENTS = 5;
    static constexpr std::string_view NB_SDK_VERSION = "0.1.4";

    // The clock of the session and pause times (tests move it).
    static inline std::function<Clock::time_point()> now = [] { return Clock::now(); };

    void Awake() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    // The start-up hands the build settings over before the first event; this also connects the menu
    // views' event hook to this manager.
    void Initialize(GameInfo info);
    void SetGameInfo(GameInfo info);
    void SetCFGID(std::string id) { cfgId = std::move(id); }
    // The user id the deliveries wait for; forces a delivery.
    void SetNBUID(std::string uid);

    void SendEvent(std::string eventName, std::optional<std::string> eventValue = std::nullopt);
    void SendSocialEvent(std::string_view eventName,
                         const std::optional<std::string>& eventValue = std::nullopt);
    void SocialAppActive(std::function<void()> callback = {});

    void StartCheckSendEvents(bool forceSendAll = false);
    // The queue, read from "tracking.bin" on first use (a damaged file is logged; the queue starts empty).
    std::deque<TrackingEvent>& GetQueue();
    // Writes the pending events (the batch on its way first, then the queue) or deletes the file when none.
    void SaveTrackingEvents();
    // A new session id when there is none or the last pause lasted more than MAX_SESSION_INTERRUPTED_TIME.
    void GenerateUID();
    std::vector<uint8_t> GenerateTrackingData(const std::vector<TrackingEvent>& events);

    engine::Routine StartCountDown();
    engine::Routine StartSendingEvents();
    engine::Routine SendingEvent(std::vector<TrackingEvent> events);

    // Written by the start-up with each configuration.
    std::string cfgId;

    const std::string& SessionId() const { return id; }
    const std::string& NBUID() const { return nbUID; }
    bool IsSendingEvent() const { return isSendingEvent; }
    bool IsCountingDown() const { return static_cast<bool>(waitingRoutine); }
    size_t InFlightCount() const { return inFlight.size(); }

private:
    std::optional<std::deque<TrackingEvent>> queue;
    std::vector<TrackingEvent> inFlight;  // the batch whose delivery is under way
    bool inFlightSaved = false;           // "tracking.bin" holds the batch under way
    bool isSendingEvent = false;
    std::string nbUID;
    std::string id;
    GameInfo gameInfo;
    Clock::time_point startPauseTime = Clock::from_time_t(946684800);  // 2000-01-01
    engine::RoutineHandle waitingRoutine;
    bool lastDeliveryFailed = false;
};

}  // namespace Nubrisk::SDK
