// The tracking queue against the real backend on a SQLite store: each event stored once across a quit with a
// batch on its way, a restart that sends "tracking.bin" again, and an answer that came after the time-out.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <thread>

#include "FakeBackend.h"
#include "backend/Server.h"
#include "engine/core/AppLifecycle.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "sdk/DeviceInfo.h"
#include "sdk/OfflineData.h"
#include "sdk/SaveString.h"
#include "sdk/TrackingManager.h"
#include "sdk/UtilsEncoding.h"
#include "sdk/UtilsSerialization.h"

using namespace engine;
using Nubrisk::OfflineData;
using Nubrisk::SDK::DeviceInfo;
using Nubrisk::SDK::SaveString;
using Nubrisk::SDK::TrackingEvent;
using Nubrisk::SDK::TrackingManager;
namespace Utils = Nubrisk::Utils;

namespace {

class TrackingWithBackendTest : public SdkServiceTest {
protected:
    void SetUp() override {
        SdkServiceTest::SetUp();
        folder = std::filesystem::temp_directory_path() / ("zp-tracking-" + backend::NewUserId());
        std::filesystem::create_directories(folder);
        store = backend::OpenStore((folder / "backend.sqlite").string());
        backend::ServerSettings settings;
        settings.port = 0;
        settings.token = FakeBackend::TOKEN;
        server = std::make_unique<backend::Server>(*store, settings);
        server->Bind();
        serving = std::thread([this] { server->Run(); });
        gameInfo.apiURL = Utils::EncodeBase64(server->publicUrl());
        StartRun();
    }
    void TearDown() override {
        server->Stop();
        serving.join();
        server.reset();
        store.reset();
        std::filesystem::remove_all(folder);
        SdkServiceTest::TearDown();
    }
    // A new run over the same data folder; `beforeStart` runs once the last run is gone.
    void StartRun(const std::function<void()>& beforeStart = {}) {
        World::Reset();
        if (beforeStart) beforeStart();
        DeviceServices::Use(std::make_unique<NullDeviceServices>());
        World::Get().scenes().CreateScene("Boot");
        OfflineData::SetString(SaveString::NBUID, "u1");  // the device's user id, which deliveries carry
        bool ready = false;
        DeviceInfo::Instance()->Init([&] { ready = true; });
        ASSERT_TRUE(RunUntil([&] { return ready; }));
        manager = TrackingManager::Instance();
        manager->Initialize(gameInfo);
        manager->SetNBUID("u1");
    }
    void Send(int count, const std::string& prefix) {
        for (int i = 0; i < count; ++i) manager->SendEvent(prefix + std::to_string(i));
    }
    bool Delivered() {
        return RunUntil([&] { return !manager->IsSendingEvent() && manager->GetQueue().empty(); }, 20, 0.5f);
    }
    // How often each event name is stored.
    std::map<std::string, int> Stored() {
        std::map<std::string, int> counts;
        for (const auto& e : store->Events()) ++counts[e.event.eventName];
        return counts;
    }
    std::vector<std::string> Saved() {
        std::vector<std::string> names;
        if (!std::filesystem::exists(dataDir / "tracking.bin")) return names;
        for (const auto& e : Utils::LoadFile<std::vector<TrackingEvent>>("tracking.bin"))
            names.push_back(e.eventName);
        return names;
    }

    std::filesystem::path folder;
    std::unique_ptr<backend::Store> store;
    std::unique_ptr<backend::Server> server;
    std::thread serving;
    TrackingManager* manager = nullptr;
};

TEST_F(TrackingWithBackendTest, AQuitWithABatchOnItsWayStoresEveryEventOnce) {
    Send(5, "a");
    ASSERT_TRUE(RunUntil([&] { return manager->InFlightCount() == 5; }));
    Send(2, "b");
    AppLifecycle::Quit();  // pauses first: the batch on its way is saved with the queue
    const auto atQuit = std::filesystem::path(dataDir / "tracking.bin");
    ASSERT_EQ(Saved().size(), 7u);
    const auto copy = folder / "tracking-at-quit.bin";
    std::filesystem::copy_file(atQuit, copy);

    // The answer comes before the run ends: the file no longer holds the batch.
    ASSERT_TRUE(RunUntil([&] { return manager->InFlightCount() == 0; }));
    EXPECT_EQ(store->CountEvents(), 5);
    EXPECT_EQ(Saved(), (std::vector<std::string>{"b0", "b1"}));

    // Or the run ends before the answer (the file as it was at the quit): the next start sends the batch
    // again, and the backend stores it once.
    StartRun(
        [&] { std::filesystem::copy_file(copy, atQuit, std::filesystem::copy_options::overwrite_existing); });
    EXPECT_EQ(manager->GetQueue().size() + manager->InFlightCount(), 7u);  // read back, on their way again
    ASSERT_TRUE(Delivered());
    StartRun();  // and once more, before any pause rewrote the file
    ASSERT_TRUE(Delivered());
    const std::map<std::string, int> once = {{"a0", 1}, {"a1", 1}, {"a2", 1}, {"a3", 1},
                                             {"a4", 1}, {"b0", 1}, {"b1", 1}};
    EXPECT_EQ(Stored(), once);
}

// The store answers after the app gave up (its lock held elsewhere for longer than the app waits): the app
// keeps the batch and sends it again; the late commit and the resend make one copy.
TEST_F(TrackingWithBackendTest, AnAnswerAfterTheTimeOutIsResentAndStoredOnce) {
    Utils::SetRequestTimeout(0.3);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((folder / "backend.sqlite").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    Send(5, "late");
    ASSERT_TRUE(RunUntil([&] { return manager->InFlightCount() == 5; }));
    ASSERT_TRUE(RunUntil([&] { return manager->InFlightCount() == 0; }));  // timed out
    EXPECT_EQ(manager->GetQueue().size(), 5u);
    EXPECT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    // The server's commit goes through once the lock is gone, long after the app stopped listening.
    ASSERT_TRUE(RunUntil([&] { return store->CountEvents() == 5; }));
    Utils::SetRequestTimeout(5);
    ASSERT_TRUE(Delivered());
    EXPECT_EQ(store->CountEvents(), 5);
    for (const auto& [name, count] : Stored()) EXPECT_EQ(count, 1) << name;
}

}  // namespace
