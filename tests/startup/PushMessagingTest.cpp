#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/device/NullDeviceServices.h"
#include "engine/device/PushSdk.h"
#include "engine/device/Sdks.h"
#include "gameplay/BasicEvent.h"
#include "gameplay/EventChannel.h"
#include "gameplay/StringEvent.h"
#include "monetisation/PushMessagingManager.h"
#include "sdk/GameInfo.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/LoopbackServer.h"

using Nubrisk::PushMessagingManager;

namespace {

// A push manager against a loopback backend that records the registrations it is sent.
class PushMessagingTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::World::Get().scenes().CreateScene("Main");
        auto device = std::make_unique<engine::NullDeviceServices>();
        device->locale = {"vi", "VN"};
        engine::DeviceServices::Use(std::move(device));
        // The delay runs in frame time: at 1/60 s per frame, 0.5 s is about 30 frames. The first
        // 10 frames of RegisterInOrder (0.17 s) therefore end before the token, and 60 more (1 s)
        // end after it.
        engine::StandInPushSdk::tokenDelay = 0.5;
        server.http().Post("/player/push/registration",
                           [this](const httplib::Request& req, httplib::Response& res) {
                               std::lock_guard lock(mutex);
                               // Handlers run on the server's worker threads, so both lists are
                               // written under the lock that the test's reads take.
                               bodies.push_back(req.body);
                               tokens.push_back(req.get_header_value("Nubrisk-Token"));
                               res.set_content("{}", "application/json");
                           });
        server.Start();
        // The port is picked inside Start(), so the URL can only be built after it.
        Nubrisk::GameInfo::SetBackendOverride(server.Url("/"));
        auto loaded = Nubrisk::GameInfo::Load("");
        ASSERT_TRUE(loaded);
        info = std::make_shared<const Nubrisk::GameInfo>(*loaded);
        manager = engine::Entity::Create("PushMessagingManager")->AddComponent<PushMessagingManager>();
        errors = 0;
        sink = engine::Log::AddSink([this](engine::LogLevel level, std::string_view) {
            if (level == engine::LogLevel::Error) ++errors;
        });
    }
    void TearDown() override {
        // The sink's lambda holds this fixture, so it has to go before the fixture does.
        engine::Log::RemoveSink(sink);
        Nubrisk::GameInfo::SetBackendOverride("");
        // Joins the server's thread, after which no handler can touch the lists. A test that has
        // already stopped the server may reach this again: the second Stop() finds no thread to
        // join.
        server.Stop();
        engine::Sdks::Clear();
        // The delay is static and outlives the test, so it is put back for whatever runs next in
        // the same process.
        engine::StandInPushSdk::tokenDelay = 1.0;
        EngineTest::TearDown();
    }
    size_t Registrations() {
        std::lock_guard lock(mutex);
        return bodies.size();
    }
    // Frames until the registration is answered; the exchange takes wall time, so frames are spaced out.
    bool RunUntilSent() {
        // The limit is wall time, because a frame count says nothing about how long the socket
        // exchange takes.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(8);
        while (!manager->hasSentRegistration && std::chrono::steady_clock::now() < until) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return manager->hasSentRegistration;
    }
    // The user id before the token, or the token first: the registration waits for both and goes out once.
    void RegisterInOrder(bool idFirst) {
        engine::InstallPushSdkStandIn();
        if (idFirst) manager->SetupInfo(info, "uid-7");
        manager->OnInitializePushMessenger();
        Frames(10);
        EXPECT_EQ(Registrations(), 0u);
        if (!idFirst) {
            Frames(60);  // the token is in by now
            EXPECT_FALSE(manager->token.empty());
            // Real time for a request sent too early to reach the server; without it the count
            // below could be 0 just because the request was still on its way.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            Frames(2);
            EXPECT_EQ(Registrations(), 0u) << "no user id yet";
            manager->SetupInfo(info, "uid-7");
        }
        ASSERT_TRUE(RunUntilSent());
        // The 100 frames and at least 100 ms that follow give a second registration time to show
        // up before the bodies are counted.
        manager->OnInitializePushMessenger();  // once only
        for (int i = 0; i < 50; ++i) {
            Frames(2);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Held to the end of the method, so Registrations(), which locks the same non-recursive
        // mutex, must not be called below.
        std::lock_guard lock(mutex);
        ASSERT_EQ(bodies.size(), 1u);
        auto body = nlohmann::ordered_json::parse(bodies[0]);
        std::vector<std::string> keys;
        for (auto& [key, value] : body.items()) keys.push_back(key);
        // ordered_json keeps the keys in the order they were sent, so this checks the order as
        // well as the names; plain json would sort them.
        EXPECT_EQ(keys, (std::vector<std::string>{"token", "platform", "nbUid", "bundleId", "country"}));
        EXPECT_EQ(body["token"], manager->token);
        EXPECT_EQ(body["platform"], "PSH");
        EXPECT_EQ(body["nbUid"], "uid-7");
        // The second half of the locale that SetUp gave the device.
        EXPECT_EQ(body["country"], "VN");
        EXPECT_EQ(tokens[0], info->nubriskToken);
    }

    LoopbackServer server{4};
    std::mutex mutex;
    std::vector<std::string> bodies;
    std::vector<std::string> tokens;
    std::shared_ptr<const Nubrisk::GameInfo> info;
    // Not owned: the component belongs to the entity SetUp created.
    PushMessagingManager* manager = nullptr;
    std::atomic<int> errors{0};
    int sink = 0;
};

TEST_F(PushMessagingTest, RegistersOnceTheUserIdAndThenTheTokenAreKnown) {
    RegisterInOrder(true);
}

TEST_F(PushMessagingTest, RegistersOnceTheTokenAndThenTheUserIdAreKnown) {
    RegisterInOrder(false);
}

TEST_F(PushMessagingTest, SetupInfoKeepsTheFirstUserIdAndAnEmptyOneIsStillSent) {
    engine::InstallPushSdkStandIn();
    manager->SetupInfo(info, "");
    manager->SetupInfo(info, "uid-late");
    EXPECT_EQ(manager->nbuid, "");
    manager->OnInitializePushMessenger();
    ASSERT_TRUE(RunUntilSent());
    std::lock_guard lock(mutex);
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(bodies[0])["nbUid"], "");
}

// Without a push SDK the dependency check fails with one error line and nothing is ever registered.
TEST_F(PushMessagingTest, MissingSdkLogsAndNeverRegisters) {
    manager->SetupInfo(info, "uid-1");
    manager->OnInitializePushMessenger();
    // 5 s of frame time, ten times the token delay, so a registration that was merely late would
    // have started.
    Frames(300);
    EXPECT_EQ(errors, 1);
    EXPECT_FALSE(manager->hasSentRegistration);
    EXPECT_EQ(Registrations(), 0u);
}

// A refused registration is logged and not retried.
TEST_F(PushMessagingTest, ARefusedRegistrationIsNotRetried) {
    // The backend URL still names the port that was just closed, so the connection fails.
    // hasSentRegistration becomes true all the same: it marks a finished attempt, not an accepted
    // one.
    server.Stop();
    engine::InstallPushSdkStandIn();
    manager->SetupInfo(info, "uid-1");
    manager->OnInitializePushMessenger();
    ASSERT_TRUE(RunUntilSent());
    Frames(300);
    EXPECT_EQ(Registrations(), 0u);
    EXPECT_EQ(errors, 0) << "only an information line";
}

// A notification's body goes to the channel; a message without one raises nothing and logs one error.
TEST_F(PushMessagingTest, MessagesRaiseTheirBodyAndDataOnlyOnesAreLogged) {
    engine::InstallPushSdkStandIn();
    manager->MessageNotifyEvent = EventChannels::Get<StringEvent>("Tests/PushMessage");
    std::vector<std::string> raised;
    engine::Entity* holder = engine::Entity::Create("Listener");
    // The holder stays inactive until Event and Response are set, so the listener first becomes
    // active with its channel in place.
    holder->SetActive(false);
    auto* listener = holder->AddComponent<StringEventListener>();
    listener->Event = manager->MessageNotifyEvent;
    listener->Response.AddListener([&](const std::string& body) { raised.push_back(body); });
    holder->SetActive(true);
    manager->OnInitializePushMessenger();
    auto& sdk = engine::Sdks::Get<engine::PushSdk>();
    // No frame runs between Deliver and the check, so the event has to be raised inside the call.
    // Only the body is passed on; the title "Hi" is not.
    sdk.Deliver({"script", engine::PushNotification{"Hi", "Your zombies miss you"}});
    EXPECT_EQ(raised, (std::vector<std::string>{"Your zombies miss you"}));
    EXPECT_EQ(errors, 0);
    sdk.Deliver({"server", std::nullopt});
    EXPECT_EQ(raised.size(), 1u);
    EXPECT_EQ(errors, 1);
}

}  // namespace
