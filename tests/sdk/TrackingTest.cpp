// Event tracking: the queue, its batches and count-down, "tracking.bin", sessions and the social SDK.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "FakeBackend.h"
#include "core/BootServices.h"
#include "core/GameView.h"
#include "engine/core/AppLifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "sdk/DeviceInfo.h"
#include "sdk/EventsDef.h"
#include "sdk/TrackingManager.h"
#include "sdk/UtilsSerialization.h"
#include "ui/MenuServices.h"

using namespace engine;
using Nubrisk::SDK::DeviceInfo;
using Nubrisk::SDK::EventsDef;
using Nubrisk::SDK::TrackingEvent;
using Nubrisk::SDK::TrackingManager;
namespace Utils = Nubrisk::Utils;

namespace {

// What the backend answers a stored delivery.
const char* const DELIVERED = R"({"status":200,"message":"5 events delivered"})";

// Tests queue events through the manager and look at three places: its queue, the batch in flight
// and what the fake backend received or stored. Two clocks are involved. Count-downs follow
// Time::time, which moves with the frames a test steps, while the length of a pause is measured
// with TrackingManager::now, which reads `clock` here. No test has to wait out a real ten seconds
// or a real minute.
class TrackingTest : public SdkServiceTest {
protected:
    void SetUp() override {
        SdkServiceTest::SetUp();
        // The hook is static and captures this fixture, so TearDown has to put the real clock
        // back. Left in place, it would read a destroyed object in the next test.
        TrackingManager::now = [this] { return clock; };
        backend.Answer("/tracking/events", 200, DELIVERED);
        StartRun();
    }
    void TearDown() override {
        TrackingManager::now = [] { return TrackingManager::Clock::now(); };
        // One test connects the menu views' hook to the manager; clearing it here keeps later
        // tests from sending through it.
        MenuServices::Reset();
        SdkServiceTest::TearDown();
    }
    // A fresh run of the app over the same data folder: device identity, then the manager.
    TrackingManager* StartRun() {
        // Ends the previous run, so any manager pointer taken before is out of date; `manager` is
        // fetched again below.
        World::Reset();
        auto device = std::make_unique<NullDeviceServices>();
        // The raw pointer is taken before the ownership moves to DeviceServices on the next line.
        // The local variable hides the member of the same name, hence the this->.
        this->device = device.get();
        DeviceServices::Use(std::move(device));
        World::Get().scenes().CreateScene("Boot");
        bool ready = false;
        // Init reports back through a callback, so frames are stepped until the device identity is
        // ready, and only then is the manager initialised.
        DeviceInfo::Instance()->Init([&] { ready = true; });
        EXPECT_TRUE(RunUntil([&] { return ready; }));
        manager = TrackingManager::Instance();
        // Reads back what an earlier run left in "tracking.bin". No user id is set here, so
        // nothing is sent until the test calls SetNBUID.
        manager->Initialize(gameInfo);
        return manager;
    }
    // Queues all the events without a frame in between, named by prefix and index: Send(3, "a")
    // gives a0, a1 and a2.
    void Send(int count, const std::string& prefix = "e") {
        for (int i = 0; i < count; ++i) manager->SendEvent(prefix + std::to_string(i));
    }
    // Steps game time (half-second frames) until `done` holds.
    bool RunGameTime(const std::function<bool()>& done) { return RunUntil(done, 10, 0.5f); }
    // True also while events are waiting for the count-down, so tests that need everything
    // delivered check the queue as well.
    bool Idle() { return !manager->IsSendingEvent(); }
    std::vector<size_t> BatchSizes() {
        std::vector<size_t> sizes;
        for (const auto& r : backend.Received("/tracking/events"))
            sizes.push_back(nlohmann::json::parse(r.body)["subMessages"].size());
        return sizes;
    }
    std::vector<std::string> StoredNames() {
        std::vector<std::string> names;
        for (const auto& e : backend.StoredEvents()) names.push_back(e["eventName"]);
        return names;
    }
    std::vector<std::string> QueuedNames() {
        std::vector<std::string> names;
        for (const auto& e : manager->GetQueue()) names.push_back(e.eventName);
        return names;
    }
    // Follows the naming of Send, so Names("r", 5) is what Send(5, "r") should leave in a queue or
    // a store.
    static std::vector<std::string> Names(const std::string& prefix, int count) {
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i) names.push_back(prefix + std::to_string(i));
        return names;
    }

    TrackingManager::Clock::time_point clock = TrackingManager::Clock::now();
    TrackingManager* manager = nullptr;
};

TEST_F(TrackingTest, FewEventsWaitForTheCountDownAndTheFifthSendsAtOnce) {
    manager->SetNBUID("u1");
    // One fewer than a full batch, so the manager starts its count-down instead of sending.
    Send(4);
    EXPECT_TRUE(manager->IsCountingDown());
    const double start = Time::time;
    // Stops one half-second frame before the ten seconds are up; the small tolerance absorbs
    // rounding in the summed time. Checking on both sides of the limit pins the delay to that last
    // frame.
    RunGameTime([&] { return Time::time >= start + 9.5 - 1e-3; });
    EXPECT_FALSE(manager->IsSendingEvent());
    EXPECT_EQ(manager->InFlightCount(), 0u);
    RunGameTime([&] { return Time::time >= start + 10 - 1e-3; });
    EXPECT_EQ(manager->InFlightCount(), 4u);  // on its way at 10 s
    // The request leaves at 10 s of game time but needs some real time to arrive, so its arrival
    // is waited for separately.
    ASSERT_TRUE(RunGameTime([&] { return backend.Count("/tracking/events") == 1; }));
    EXPECT_EQ(BatchSizes(), std::vector<size_t>{4});

    // The first delivery must be over before the next events are queued, or the fifth could not
    // show that it starts a send by itself.
    ASSERT_TRUE(RunUntil([&] { return Idle(); }));
    Send(4, "f");
    const double again = Time::time;
    manager->SendEvent("f4");  // the fifth: no waiting
    EXPECT_FALSE(manager->IsCountingDown());
    ASSERT_TRUE(RunUntil([&] { return backend.Count("/tracking/events") == 2; }));
    // Less than a second of game time has passed, so the ten-second count-down cannot have caused
    // this send.
    EXPECT_LT(Time::time - again, 1.0);
    EXPECT_EQ(BatchSizes(), (std::vector<size_t>{4, 5}));
    ASSERT_TRUE(RunUntil([&] { return Idle() && StoredNames().size() == 9; }));
    EXPECT_TRUE(manager->GetQueue().empty());
}

TEST_F(TrackingTest, NothingGoesBeforeTheUserIdThenBatchesOfFiveOneSecondApart) {
    Send(12);
    // Well past the ten-second count-down and with more than two full batches queued, so the
    // missing user id is the only thing holding the events back.
    RunGameTime([&] { return Time::time > 15; });
    EXPECT_EQ(backend.Count("/tracking/events"), 0u);  // no user id yet
    EXPECT_EQ(manager->GetQueue().size(), 12u);

    std::vector<double> arrivals;
    // Setting the id starts the sending by itself; no further event is needed.
    manager->SetNBUID("u1");
    ASSERT_TRUE(RunUntil(
        [&] {
            // Notes the game time of each new request in the frame where it is first seen, so a
            // time can be late by up to one 0.05 s frame.
            if (backend.Count("/tracking/events") > arrivals.size()) arrivals.push_back(Time::time);
            return arrivals.size() == 3 && Idle();
        },
        10, 0.05f));
    // Twelve events make two full batches and a rest of two, in the order they were queued.
    EXPECT_EQ(BatchSizes(), (std::vector<size_t>{5, 5, 2}));
    EXPECT_EQ(StoredNames(), Names("e", 12));
    // The 0.06 allows for the 0.05 s frame in which an arrival is noticed, plus a little rounding.
    EXPECT_GE(arrivals[1] - arrivals[0], 1.0 - 0.06);
    EXPECT_GE(arrivals[2] - arrivals[1], 1.0 - 0.06);
}

TEST_F(TrackingTest, DeliveryCarriesTheDeviceAndStampedEvents) {
    // This id only permits sending. The "nbUid" in the body comes from the device information and
    // is expected to be empty below.
    manager->SetNBUID("u1");
    manager->SendEvent(std::string(EventsDef::LOADING_START));
    manager->SendEvent("completed_level_3", "SpitChain_1");
    ASSERT_TRUE(RunGameTime([&] { return backend.Count("/tracking/events") == 1 && Idle(); }));
    const auto got = backend.Received("/tracking/events").at(0);
    EXPECT_EQ(got.token, FakeBackend::TOKEN);
    EXPECT_EQ(got.contentType, "application/json");
    // ordered_json keeps the members in the order they were received; the plain json type would
    // sort them by name and hide a change of order.
    const auto body = nlohmann::ordered_json::parse(got.body);
    std::vector<std::string> keys;
    for (auto it = body.begin(); it != body.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"bundleId", "country", "device", "platform", "nbUid",
                                              "osVersion", "nbSdkVersion", "subMessages"}));
    EXPECT_EQ(body["bundleId"], "com.nubrisk.zombieparty");
    EXPECT_EQ(body["country"], "US");
    EXPECT_EQ(body["device"], "Null Device");
    EXPECT_EQ(body["osVersion"], "Null OS 1.0");
    EXPECT_EQ(body["nbUid"], "");  // the device's user id, none stored in this test
    EXPECT_EQ(body["platform"], "Android");
    EXPECT_EQ(body["nbSdkVersion"], "0.1.4");
    const auto& first = body["subMessages"][0];
    std::vector<std::string> eventKeys;
    for (auto it = first.begin(); it != first.end(); ++it) eventKeys.push_back(it.key());
    EXPECT_EQ(eventKeys,
              (std::vector<std::string>{"eventName", "value", "timeInMs", "id", "cfgId", "appVersion"}));
    EXPECT_EQ(first["eventName"], "loading_start");
    // An event sent without a value has none in the queue, but goes out with an empty string, so
    // the member is always present.
    EXPECT_EQ(first["value"], "");
    // Milliseconds since the epoch; a time in seconds would be a thousand times smaller and fail
    // here.
    EXPECT_GT(first["timeInMs"].get<int64_t>(), 1'700'000'000'000);
    EXPECT_EQ(first["id"], manager->SessionId());
    // The length of a UUID in text form: 32 hexadecimal digits and 4 hyphens.
    EXPECT_EQ(manager->SessionId().size(), 36u);
    EXPECT_EQ(first["cfgId"], "localConfig");
    EXPECT_EQ(first["appVersion"], "1.2-42");
    EXPECT_EQ(body["subMessages"][1]["value"], "SpitChain_1");
}

TEST_F(TrackingTest, TheOldestEventMakesRoomBeyondTheLimit) {
    // With a limit of 3000 this sends e0 to e3000, one too many. The first, e0, is dropped and the
    // newest is kept. No user id is set, so no event leaves the queue by being sent.
    Send(TrackingManager::MAX_QUEUE + 1);
    ASSERT_EQ(manager->GetQueue().size(), static_cast<size_t>(TrackingManager::MAX_QUEUE));
    EXPECT_EQ(manager->GetQueue().front().eventName, "e1");
    EXPECT_EQ(manager->GetQueue().back().eventName, "e3000");
}

TEST_F(TrackingTest, APauseOfMoreThanAMinuteStartsANewSession) {
    struct Case {
        int seconds;
        bool newSession;
    };
    // 60 seconds still belong to the session and 61 do not, so the limit itself is included. The
    // cases follow one another in one run, which is why `before` is read again each time.
    for (const Case c : {Case{60, false}, Case{61, true}, Case{5, false}}) {
        SCOPED_TRACE(c.seconds);
        const std::string before = manager->SessionId();
        manager->SendEvent("before");
        AppLifecycle::SetPaused(true);
        // Moves the fixture's clock while the app is paused, as if the player had been away that
        // long.
        clock += std::chrono::seconds(c.seconds);
        AppLifecycle::SetPaused(false);
        manager->SendEvent("after");
        EXPECT_EQ(manager->SessionId() != before, c.newSession);
        EXPECT_EQ(manager->GetQueue().back().id, manager->SessionId());
        // An event gets its session id when it is queued, so the one sent before the pause keeps
        // the old id even if it is delivered in the new session.
        EXPECT_EQ(manager->GetQueue()[manager->GetQueue().size() - 2].id, before);
    }
}

// That each of them is also stored only once is the backend's part: TrackingWithBackendTest.
TEST_F(TrackingTest, NoEventIsLostAcrossAQuitAndRestart) {
    // First run: offline at first, then one batch is still on its way when the player quits.
    manager->SetNBUID("u1");
    Send(3, "a");
    // Holds back the answer so that the quit finds the first batch still unanswered.
    backend.Delay("/tracking/events", 0.5);
    Send(4, "b");  // the fifth event sends a0..b1 at once
    ASSERT_TRUE(RunUntil([&] { return manager->InFlightCount() == 5; }));
    AppLifecycle::Quit();  // pauses first: the queue and the batch on its way are written
    ASSERT_TRUE(std::filesystem::exists(dataDir / "tracking.bin"));
    const auto saved = Utils::LoadFile<std::vector<TrackingEvent>>("tracking.bin");
    // Five in flight and two queued. Writing the queue alone would save only b2 and b3 and lose
    // the five whose delivery was never confirmed.
    EXPECT_EQ(saved.size(), 7u);
    backend.Delay("/tracking/events", 0);

    // Second run: read back and delivered once; the file stays until the next pause.
    StartRun();
    EXPECT_EQ(manager->GetQueue().size(), 7u);
    manager->SetNBUID("u1");
    ASSERT_TRUE(RunGameTime([&] { return Idle() && manager->GetQueue().empty(); }));
    Send(2, "c");
    ASSERT_TRUE(RunGameTime([&] { return Idle() && manager->GetQueue().empty(); }));
    EXPECT_TRUE(std::filesystem::exists(dataDir / "tracking.bin"));
    AppLifecycle::SetPaused(true);
    EXPECT_FALSE(std::filesystem::exists(dataDir / "tracking.bin"));  // nothing pending: removed

    // The batch cut off by the quit may have reached the backend before the run ended; the events of the
    // second run are each stored once, and none of the first run is missing.
    std::multiset<std::string> stored;
    for (const auto& name : StoredNames()) stored.insert(name);
    for (const std::string name : {"a0", "a1", "a2", "b0", "b1", "b2", "b3", "c0", "c1"})
        EXPECT_GE(stored.count(name), 1u) << name;
    // These four were never in flight during the first run, so nothing can have stored them twice.
    // a0 to b1 were on their way at the quit and may count two.
    for (const std::string name : {"b2", "b3", "c0", "c1"}) EXPECT_EQ(stored.count(name), 1u) << name;
}

TEST_F(TrackingTest, ARefusedBatchStaysQueuedAndGoesOutOnceLater) {
    struct Case {
        int status;
        double delay;
        const char* logged;
    };
    // Four refusals with a status and one answer that comes after the time-out, which is logged
    // with status 0 because none was received.
    const Case cases[] = {
        {500, 0, "500 - Send event Error: HTTP/1.1 500"},
        {401, 0, "401 - Send event Error"},
        {403, 0, "403 - Send event Error"},
        {404, 0, "404 - Send event Error"},
        {200, 1.0, "0 - Send event Error"},  // past the time-out
    };
    Utils::SetRequestTimeout(0.3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // Without this the new run could read back events that an earlier run had saved, and the
        // queue would hold more than r0 to r4.
        std::filesystem::remove(dataDir / "tracking.bin");
        StartRun();
        // The backend keeps the events of all earlier cases, so only what is stored beyond this
        // point belongs to the current one.
        const size_t storedBefore = backend.StoredEvents().size();
        backend.Answer("/tracking/events", c.status, "refused");
        backend.Delay("/tracking/events", c.delay);
        manager->SetNBUID("u1");
        LogCapture log;
        Send(5, "r");
        ASSERT_TRUE(RunUntil([&] { return Idle(); }));
        EXPECT_TRUE(log.Contains(c.logged));
        EXPECT_EQ(QueuedNames(), Names("r", 5));
        // Five events are enough for sending at once, yet after a refusal they wait for the
        // count-down. Otherwise a failing backend would get the same batch again without a break.
        EXPECT_TRUE(manager->IsCountingDown());  // tried again later, not at once
        const size_t tries = backend.Count("/tracking/events");

        backend.Answer("/tracking/events", 200, DELIVERED);
        backend.Delay("/tracking/events", 0);
        ASSERT_TRUE(RunGameTime([&] { return Idle() && manager->GetQueue().empty(); }));
        // The whole batch goes out again in a single request.
        EXPECT_EQ(backend.Count("/tracking/events"), tries + 1);
        const auto stored = backend.StoredEvents();
        ASSERT_GE(stored.size(), storedBefore + 5);
        std::vector<std::string> fresh;
        for (size_t i = storedBefore; i < stored.size(); ++i) fresh.push_back(stored[i]["eventName"]);
        // In the delayed case the backend may have stored the batch after the manager gave up on
        // it, so the events can appear twice and only the minimum number above is checked.
        if (c.delay == 0) {
            EXPECT_EQ(fresh, Names("r", 5));
        }
    }
}

// Only the backend's own answer delivers a batch; a batch it can never store is dropped; anything else keeps it.
TEST_F(TrackingTest, OnlyTheBackendsOwnAnswerDeliversAndOnlyAHopelessBatchIsDropped) {
    // A delivered and a dropped batch both leave the queue; what separates them is the error in
    // the log. The underscore keeps the enumerator from hiding the DELIVERED text that the table
    // uses.
    enum Fate { DELIVERED_, KEPT, DROPPED };
    struct Case {
        const char* what;
        int status;
        std::string body;
        std::string contentType;
        std::string location;
        Fate fate;
        const char* logged;
    };
    // Status 200 alone does not confirm a delivery, as the portal page and the foreign JSON show,
    // and the right body does not either when it comes with 202. 400 and 413 judge the batch
    // itself and would be repeated for the same events, so those are dropped, while 503 may pass
    // and the batch is kept.
    const Case cases[] = {
        {"own answer", 200, DELIVERED, "application/json", "", DELIVERED_, ""},
        {"captive portal", 200, "<html>sign in</html>", "text/html", "", KEPT, "not the backend's answer"},
        {"JSON of someone else", 200, R"({"error":"rate limited"})", "application/json", "", KEPT,
         "not the backend's answer"},
        {"redirect to a page", 302, "", "text/html", "/portal", KEPT, "Server response with code : 302"},
        {"accepted, not stored", 202, DELIVERED, "application/json", "", KEPT, "code : 202"},
        {"busy store", 503, R"({"status":503})", "application/json", "", KEPT, "503 - Send event Error"},
        {"not a batch", 400, R"({"status":400})", "application/json", "", DROPPED, "can never be stored"},
        {"too large", 413, R"({"status":413})", "application/json", "", DROPPED, "can never be stored"},
    };
    // The redirect's target really answers, so following it would show up in the request count at
    // the end.
    backend.Answer("/portal", 200, "<html>portal</html>", "text/html");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(dataDir / "tracking.bin");
        StartRun();
        backend.Answer("/tracking/events", c.status, c.body, c.contentType, c.location);
        manager->SetNBUID("u1");
        LogCapture log;
        Send(5, "r");
        ASSERT_TRUE(RunUntil([&] { return Idle(); }));
        if (*c.logged) {
            EXPECT_TRUE(log.Contains(c.logged)) << c.logged;
        }
        // Compares two conditions: an error is logged in each case except the delivered one, so
        // neither a kept nor a dropped batch goes unnoticed.
        EXPECT_EQ(log.Count(LogLevel::Error) == 0, c.fate == DELIVERED_);
        EXPECT_EQ(QueuedNames(), c.fate == KEPT ? Names("r", 5) : std::vector<std::string>{});
        // Only a kept batch leaves something to retry, so only then may a count-down be running.
        EXPECT_EQ(manager->IsCountingDown(), c.fate == KEPT);
    }
    EXPECT_EQ(backend.Count("/portal"), 0u);  // no redirect followed
}

TEST_F(TrackingTest, OfflineKeepsEverythingQueued) {
    DeviceServices::Use(std::make_unique<NullDeviceServices>(/*forcedOffline=*/true));
    LogCapture log;
    manager->SetNBUID("u1");
    // More than a full batch, with the user id set, so being offline is all that prevents an
    // immediate send.
    Send(6);
    RunGameTime([&] { return Time::time > 12; });
    EXPECT_TRUE(log.Contains("Cannot send event when you're offline"));
    EXPECT_EQ(backend.Count("/tracking/events"), 0u);
    EXPECT_EQ(manager->GetQueue().size(), 6u);
}

TEST_F(TrackingTest, DamagedQueueFileIsLoggedAndReplaced) {
    std::filesystem::create_directories(dataDir);
    std::ofstream(dataDir / "tracking.bin", std::ios::binary) << "not a queue";
    // The capture must start before StartRun, because the damaged file is read and logged while
    // the manager is initialised.
    LogCapture log;
    StartRun();
    EXPECT_TRUE(manager->GetQueue().empty());
    EXPECT_TRUE(log.Contains("tracking.bin damaged"));
    manager->SendEvent("fresh");
    AppLifecycle::SetPaused(true);
    // Reading the file back shows that the pause wrote a whole new queue over the damaged bytes.
    const auto saved = Utils::LoadFile<std::vector<TrackingEvent>>("tracking.bin");
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].eventName, "fresh");
}

TEST_F(TrackingTest, SocialSdkHearsActivationAndEventsWithNumbers) {
    LogCapture log;
    manager->SendEvent("before_init", "1");  // not initialised yet: not logged
    bool active = false;
    manager->SocialAppActive([&] { active = true; });
    ASSERT_TRUE(RunUntil([&] { return active; }));
    EXPECT_TRUE(log.Contains("[Social] app activated"));
    // "3.25" is a number and is passed on with the event. "fast" below is not, so the social SDK
    // gets that event by name only.
    manager->SendEvent(std::string(EventsDef::LOADING_END), "3.25");
    manager->SendEvent("press_rating", "fast");
    // Events sent before the activation are not handed over afterwards.
    EXPECT_FALSE(log.Contains("[Social] app event before_init"));
    EXPECT_TRUE(log.Contains("[Social] app event loading_end 3.25"));
    bool plain = false;
    // Compares whole lines, because a search for part of the text would also accept a line that
    // goes on with "fast".
    for (const auto& line : log.Lines()) plain = plain || line.text == "[Social] app event press_rating";
    EXPECT_TRUE(plain);
}

// The start-up connects the menu views' hook when it initialises the manager (the SDK knows no views).
TEST_F(TrackingTest, MenuViewsAndTheGameViewSendThroughTheManager) {
    BootServices::WireLinkedServices();
    BootServices::Get().initTracking(gameInfo);
    // The hook that initTracking connected for the menu views outlasts this reset, as the events
    // sent next still reach the queue.
    BootServices::Reset();
    MenuServices::SendEvent(std::string(EventsDef::PRESS_RATING));
    GameView::SendEvent("level_attempts_1", "RidgeGlide_1");
    ASSERT_EQ(manager->GetQueue().size(), 2u);
    EXPECT_EQ(manager->GetQueue()[0].eventName, "press_rating");
    // Sent without a value, the event holds none, which is different from holding an empty string.
    EXPECT_FALSE(manager->GetQueue()[0].value.has_value());
    EXPECT_EQ(manager->GetQueue()[1].eventName, "level_attempts_1");
    EXPECT_EQ(manager->GetQueue()[1].value, "RidgeGlide_1");
}

TEST_F(TrackingTest, AnEmptyUserIdStopsTheForcedRunAtOnce) {
    Send(2);
    // An empty id counts as no id: the run it starts ends without a request, and both events stay
    // queued for a later one.
    manager->SetNBUID("");
    Frames(2);
    EXPECT_FALSE(manager->IsSendingEvent());
    EXPECT_EQ(backend.Count("/tracking/events"), 0u);
    EXPECT_EQ(manager->GetQueue().size(), 2u);
}

}  // namespace
