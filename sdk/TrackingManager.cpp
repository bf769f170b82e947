/*
 * Queues analytics events and delivers them to the backend in batches, keeping undelivered ones in
 * a file across runs. SendEvent tells the social SDK, then stamps and queues the event; a full
 * batch or a forced check starts StartSendingEvents, while fewer events start a count-down that
 * later forces one. A batch on its way has left the queue and is held in inFlight, so that a save
 * at pause or quit still covers it. OutcomeOf decides whether it is finished or goes back to the
 * queue. No delivery starts while nbUID is empty.
 */
#include "sdk/TrackingManager.h"

#include <charconv>
#include <cmath>
#include <exception>

#include "engine/core/Application.h"
#include "engine/core/Fields.h"
#include "engine/device/KeptId.h"
#include "engine/device/Sdks.h"
#include "engine/net/WebRequest.h"
#include "sdk/BackendRecords.h"
#include "sdk/DeviceInfo.h"
#include "sdk/Logger.h"
#include "sdk/NubriskSDK.h"
#include "sdk/OfflineData.h"
#include "sdk/SaveString.h"
#include "sdk/SocialSdk.h"
#include "sdk/UtilsFiles.h"
#include "sdk/UtilsJson.h"
#include "sdk/UtilsRequest.h"
#include "sdk/UtilsSerialization.h"
#include "sdk/UtilsTime.h"

#include <nlohmann/json.hpp>

ZP_COMPONENT(Nubrisk::SDK::TrackingManager, "Nubrisk.SDK.TrackingManager") {}

namespace Nubrisk::SDK {
namespace {

// The value as a number to sum, when it is one (and finite).
std::optional<float> NumberToSum(const std::optional<std::string>& value) {
    if (!value || value->empty()) return std::nullopt;
    float number = 0;
    const char* begin = value->data();
    const char* end = begin + value->size();
    const auto [used, error] = std::from_chars(begin, end, number);
    // The whole text must be a number: "3.25" is summed, "12s" is not. from_chars also accepts
    // "inf" and "nan", which isfinite turns away.
    if (error != std::errc() || used != end || !std::isfinite(number)) return std::nullopt;
    return number;
}

// What became of a delivery.
enum class Outcome {
    Delivered,  // the backend's own answer: stored (or stored before)
    Dropped,    // refused as something that can never be stored
    Kept,       // no answer, a refusal for now, or an answer that is not the backend's (a portal, a redirect)
};

Outcome OutcomeOf(const engine::WebRequest& request) {
    const long code = request.responseCode();
    // Tested before the general check, whose code != 200 would make these Kept and have the same
    // batch sent again and again.
    if (code == 400 || code == 413) return Outcome::Dropped;
    if (!request.ok() || code != 200) return Outcome::Kept;
    if (!request.GetResponseHeader("Content-Type").starts_with("application/json")) return Outcome::Kept;
    // With exceptions off, a malformed body becomes a discarded value, for which is_object is
    // false. contains guards the lookup because operator[] on a const object needs the key to
    // exist.
    const auto answer = nlohmann::json::parse(request.text(), nullptr, /*allow_exceptions=*/false);
    const bool own = answer.is_object() && answer.contains("status") && answer["status"] == 200;
    return own ? Outcome::Delivered : Outcome::Kept;
}

}  // namespace

void TrackingManager::Awake() {
    SingletonPersistentAutoCreate::Awake();
    if (IsDuplicate()) return;
    if (cfgId.empty()) cfgId = OfflineData::GetString(SaveString::CFGID, "localConfig");
    GenerateUID();
}

void TrackingManager::OnApplicationPause(bool paused) {
    if (paused) {
        startPauseTime = now();
        SaveTrackingEvents();
    } else {
        GenerateUID();
        SocialAppActive();
    }
}

void TrackingManager::OnApplicationQuit() {
    SaveTrackingEvents();
}

void TrackingManager::Initialize(GameInfo info) {
    SetGameInfo(std::move(info));
}

void TrackingManager::SetGameInfo(GameInfo info) {
    gameInfo = std::move(info);
}

void TrackingManager::SetNBUID(std::string uid) {
    nbUID = std::move(uid);
    StartCheckSendEvents(true);
}

void TrackingManager::SendEvent(std::string eventName, std::optional<std::string> eventValue) {
    // Goes first because the name and value are moved into the queue below.
    SendSocialEvent(eventName, eventValue);
    auto& events = GetQueue();
    // Session id, configuration id and version are fixed now, so an event sent much later still
    // shows the state it arose in; version 1.2 with build 34 gives "1.2-34". Past MAX_QUEUE the
    // front entries are dropped.
    events.emplace_back(std::move(eventName), std::move(eventValue), Utils::GetTimeStamp(), id, cfgId,
                        gameInfo.buildVersion + "-" + gameInfo.buildNumber);
    while (events.size() > static_cast<size_t>(MAX_QUEUE)) events.pop_front();
    StartCheckSendEvents(false);
}

void TrackingManager::SendSocialEvent(std::string_view eventName,
                                      const std::optional<std::string>& eventValue) {
    auto& social = engine::Sdks::Get<SocialSdk>();
    if (!social.IsInitialized()) return;
    social.LogAppEvent(eventName, NumberToSum(eventValue));
}

void TrackingManager::SocialAppActive(std::function<void()> callback) {
    auto& social = engine::Sdks::Get<SocialSdk>();
    if (social.IsInitialized()) {
        social.ActivateApp();
        if (callback) callback();
        return;
    }
    // The lambda holds neither this nor the SDK reference, as it may run on a later frame. The
    // null SDK's Init ignores it, so callback does not run there.
    social.Init([callback = std::move(callback)] {
        engine::Sdks::Get<SocialSdk>().ActivateApp();
        if (callback) callback();
    });
}

void TrackingManager::StartCheckSendEvents(bool forceSendAll) {
    auto& events = GetQueue();
    if (events.size() >= static_cast<size_t>(MAX_EVENTS) || forceSendAll) {
        if (isSendingEvent) return;
        if (waitingRoutine) {
            StopRoutine(waitingRoutine);
            waitingRoutine = {};
        }
        StartRoutine(StartSendingEvents());
    } else if (!waitingRoutine && !events.empty()) {
        waitingRoutine = StartRoutine(StartCountDown());
    }
}

engine::Routine TrackingManager::StartCountDown() {
    co_await engine::WaitForSeconds(WAITING_TIME);
    // Cleared first: StartCheckSendEvents stops whatever waitingRoutine holds, which would be this
    // very routine.
    waitingRoutine = {};
    StartCheckSendEvents(true);
}

engine::Routine TrackingManager::StartSendingEvents() {
    // Leaves before isSendingEvent is set, so the flag cannot stay stuck; the queue is untouched
    // and SetNBUID starts another run.
    if (nbUID.empty()) co_return;
    isSendingEvent = true;
    const bool connected = NubriskSDK::IsInternetConnected();
    if (!connected) Logger::Error("Cannot send event when you're offline");
    bool failed = false;
    // Offline, the loop is skipped without counting as a failure, so no count-down is started
    // below; the events stay queued until a later check.
    while (connected && !failed && !GetQueue().empty()) {
        auto& events = GetQueue();
        const size_t count = std::min(events.size(), static_cast<size_t>(MAX_EVENTS));
        // Copied out and erased before the wait, since SendEvent may grow or trim the queue
        // meanwhile. If MAX_EVENTS were 10, 25 events would go as 10, 10 and 5.
        std::vector<TrackingEvent> batch(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(count));
        events.erase(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(count));
        co_await SendingEvent(std::move(batch));
        // A refused batch went back to the queue: stop this run and let the count-down try again, rather
        // than asking a failing backend once a second.
        failed = lastDeliveryFailed;
        if (!failed && !GetQueue().empty()) co_await engine::WaitForSeconds(1);
    }
    isSendingEvent = false;
    if (failed && !waitingRoutine) waitingRoutine = StartRoutine(StartCountDown());
}

engine::Routine TrackingManager::SendingEvent(std::vector<TrackingEvent> events) {
    inFlight = events;
    auto request =
        Utils::GetRequest(gameInfo.ApiBaseUrl() + gameInfo.trackingEventAPI, "POST", gameInfo.nubriskToken,
                          GenerateTrackingData(events), Utils::RequestTimeout());
    // A redirect is never the backend's answer (a captive portal's login page, say).
    request->followRedirects = false;
    co_await request->Send();
    // Emptied before anything below saves or requeues, or SaveTrackingEvents would write an
    // answered batch again.
    inFlight.clear();
    const Outcome outcome = OutcomeOf(*request);
    lastDeliveryFailed = outcome == Outcome::Kept;
    const std::string code = std::to_string(request->responseCode());
    if (outcome == Outcome::Kept) {
        if (!request->ok())
            Logger::Error(code + " - Send event Error: " + request->error());
        else
            Logger::Error("Server response with code : " + code + ", not the backend's answer: " +
                          Utils::Printable(request->text()) + "; the batch is kept");
        // The batch goes behind events queued meanwhile: [d, e] and a returned [a, b] become [d,
        // e, a, b], and trimming starts at d. Position therefore does not tell age; timeInMs does.
        auto& queued = GetQueue();
        for (auto& event : events) queued.push_back(std::move(event));
        while (queued.size() > static_cast<size_t>(MAX_QUEUE)) queued.pop_front();
        co_return;
    }
    if (outcome == Outcome::Dropped)
        Logger::Error(code + " - Send event Error: " + request->error() +
                      "; the batch can never be stored, " + std::to_string(events.size()) +
                      " events dropped");
    // The file written while this batch was on its way still holds it: without this, a run ended before the
    // next pause would send it again.
    if (inFlightSaved) {
        inFlightSaved = false;
        SaveTrackingEvents();
    }
}

// Device details are read at sending time and stand once per batch, while each event keeps its own
// stamps, even when it comes from an earlier run's file.
std::vector<uint8_t> TrackingManager::GenerateTrackingData(const std::vector<TrackingEvent>& events) {
    DeviceInfo* device = DeviceInfo::Instance();
    TrackingMessage message;
    message.bundleId = engine::Application::identifier;
    message.platform = device->Platform();
    message.country = device->Country();
    message.device = device->DeviceModel();
    message.osVersion = device->OsVersion();
    message.nbSdkVersion = std::string(NB_SDK_VERSION);
    message.nbUid = device->NBUID();
    message.subMessages = events;
    auto body = Utils::GetBodyRawFromSerializeClass(message);
    Logger::Info("[TrackingMgr]Data Send: " + std::string(body.begin(), body.end()));
    return body;
}

std::deque<TrackingEvent>& TrackingManager::GetQueue() {
    if (queue) return *queue;
    // Made before reading, so a damaged file leaves an empty queue and is not read again on each
    // call.
    queue.emplace();
    if (Utils::IsSaveFileExist(TRACKING_SAVE)) {
        try {
            const auto stored = Utils::LoadFile<std::vector<TrackingEvent>>(TRACKING_SAVE);
            // The file can exceed MAX_QUEUE, because a save adds the in-flight events to the
            // queue; hence the trim.
            queue->assign(stored.begin(), stored.end());
            while (queue->size() > static_cast<size_t>(MAX_QUEUE)) queue->pop_front();
        } catch (const std::exception& e) {
            // The damaged file is replaced at the next pause.
            Logger::Error(std::string("tracking.bin damaged, starting with an empty queue: ") + e.what());
        }
    }
    return *queue;
}

void TrackingManager::SaveTrackingEvents() {
    // Loads the stored events first if nothing has yet, so the write below does not replace events
    // never read.
    const auto& events = GetQueue();
    inFlightSaved = !inFlight.empty();
    if (events.empty() && inFlight.empty()) {
        Utils::DeleteSaveFile(TRACKING_SAVE);
        return;
    }
    // A batch still on its way is kept too: if the run ends before its answer, it is sent again next time (the
    // backend stores an event once, however often it arrives).
    std::vector<TrackingEvent> pending(inFlight);
    pending.insert(pending.end(), events.begin(), events.end());
    try {
        if (!Utils::SaveFile(pending, TRACKING_SAVE))
            Logger::Error("[TrackingEvents]: tracking.bin not written");
    } catch (const std::exception& e) {
        Logger::Error(std::string("[TrackingEvents]: ") + e.what());
    }
}

void TrackingManager::GenerateUID() {
    const auto current = now();
    // An interruption of exactly the limit keeps the session; a longer one, or no id yet, makes a
    // new id.
    if (!id.empty() && current - startPauseTime <= std::chrono::seconds(MAX_SESSION_INTERRUPTED_TIME)) return;
    id = engine::MakeRandomId(engine::IdForm::Uuid);
    // Restarts the measure, so another resume without a pause in between is not compared with the
    // old pause.
    startPauseTime = current;
}

}  // namespace Nubrisk::SDK
