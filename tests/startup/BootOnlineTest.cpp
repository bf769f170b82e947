/*
 * Runs the real start-up frame by frame against scripted HTTP answers, then checks what reached
 * the app, the preferences and the backend's request counts. Each test picks an online or offline
 * device, scripts any answers that differ from the defaults, and only then makes the Boot, since
 * making it wakes it and starts the requests. From there frames are pumped until the first level
 * runs. The fixture is built anew for each test, so request counts start at zero and changed
 * answers do not carry over.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/Preferences.h"
#include "engine/device/NullDeviceServices.h"
#include "sdk/DeviceInfo.h"
#include "sdk/NewVersionChecker.h"
#include "tests/sdk/FakeBackend.h"
#include "tests/startup/BootFixture.h"
#include "ui/UpdateView.h"

namespace {

// The whole start-up with the linked services, against a loopback backend or none.
class BootOnlineTest : public BootFixture {
protected:
    void SetUp() override {
        BootFixture::SetUp();
        // Has to follow the base SetUp, which calls BootServices::Reset().
        BootServices::WireLinkedServices();
        engine::Entity::Create("NewVersionChecker")->AddComponent<Nubrisk::SDK::NewVersionChecker>();
        Nubrisk::GameInfo::SetBackendOverride(backend.Url("/"));
        Nubrisk::Utils::SetRequestTimeout(2);
        backend.Answer("/player/auth", 200, R"({"nbuid":"uid-online"})");
        // The configuration takes two requests: this answer carries only an address in "message",
        // and the configuration itself is then fetched from there.
        backend.Answer("/rc/config", 200,
                       R"({"message":")" + backend.Url("/configs/cfg-online.json") + "\"}");
        backend.Answer(
            "/configs/cfg-online.json", 200,
            R"({"cfgId":"cfg-online","levelsData":["RidgeGlide_1","Online_2"],"debugCode":"TEST"})");
        // Build "1" brings no update view; the test that wants one answers "7" instead.
        backend.Answer("/rc/build", 200, R"({"message":"1"})");
        backend.Answer("/tracking/events", 200, R"({"status":200,"message":"delivered"})");
    }
    void TearDown() override {
        // The override and the timeout belong to no object of the fixture, so they would last into
        // later tests if not put back here.
        Nubrisk::GameInfo::SetBackendOverride("");
        Nubrisk::Utils::SetRequestTimeout(5);
        BootFixture::TearDown();
    }
    void UseDevice(bool offline) {
        engine::DeviceServices::Use(std::make_unique<engine::NullDeviceServices>(offline));
    }
    // Frames with a little real time between them, as the exchanges take wall time; false after 20 s.
    bool RunUntil(const std::function<bool()>& done) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The condition is tested before the first frame, so one that already holds runs no
        // frames.
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    bool RunUntilPlaying() {
        // gameView() is null until the start-up has brought the view, hence the check before its
        // state is read.
        return RunUntil([&] { return boot->gameView() && boot->gameView()->state == GameView::State::RUN; });
    }

    FakeBackend backend;
};

TEST_F(BootOnlineTest, OnlineStartTakesTheUserIdAndTheConfigurationFromTheBackend) {
    UseDevice(false);
    boot = MakeBoot();
    ASSERT_TRUE(RunUntilPlaying());
    EXPECT_EQ(Nubrisk::SDK::DeviceInfo::Instance()->NBUID(), "uid-online");
    ASSERT_TRUE(app->levelList);
    EXPECT_EQ(*app->levelList, (std::vector<std::string>{"RidgeGlide_1", "Online_2"}));
    EXPECT_EQ(app->GetDebugCode(), "TEST");
    EXPECT_EQ(engine::Preferences::GetString("CFGID"), "cfg-online");
    EXPECT_EQ(backend.Count("/player/auth"), 1u);
    EXPECT_EQ(backend.Count("/rc/config"), 1u);
    EXPECT_EQ(backend.Count("/configs/cfg-online.json"), 1u);
    EXPECT_EQ(backend.Count("/rc/build"), 1u);
    EXPECT_TRUE(boot->IsInternetConnected());
    // A view that must not appear can only be ruled out after giving it time to come, here 30
    // frames.
    Frames(30);
    EXPECT_EQ(manager->GetActiveView<UpdateView>(UILayer::FOREGROUND), nullptr) << "the store has this build";

    // The start-up's events reach the backend under the user id, "loading_end" once.
    auto count = [&](const std::string& name) {
        int n = 0;
        // value() falls back to an empty name when an event has no "eventName", so such an event
        // is not counted and nothing throws.
        for (auto& e : backend.StoredEvents()) n += e.value("eventName", "") == name;
        return n;
    };
    ASSERT_TRUE(RunUntil([&] { return count("loading_end") > 0; }));
    // Leaves time for a repeated event to arrive; counts taken right after the first "loading_end"
    // would miss it.
    Frames(700);
    EXPECT_EQ(count("loading_start"), 1);
    EXPECT_EQ(count("loading_end"), 1);
    for (auto& delivery : backend.Received("/tracking/events"))
        EXPECT_EQ(nlohmann::json::parse(delivery.body).value("nbUid", ""), "uid-online");
}

// A newer build in the store brings the update view once the first level has begun, and only once.
TEST_F(BootOnlineTest, NewerBuildInTheStorePromptsOnceAfterTheFirstLevelBegins) {
    UseDevice(false);
    backend.Answer("/rc/build", 200, R"({"message":"7"})");
    backend.Delay("/rc/build", 0.3);
    boot = MakeBoot();
    ASSERT_TRUE(RunUntilPlaying());
    ASSERT_TRUE(RunUntil([&] { return manager->GetActiveView<UpdateView>(UILayer::FOREGROUND) != nullptr; }));
    // The view is already up here, so a cleared flag means the same find will not prompt again.
    EXPECT_FALSE(Nubrisk::SDK::NewVersionChecker::Instance()->HasNewVersionOnStore()) << "reset once shown";
}

TEST_F(BootOnlineTest, OfflineStartPlaysTheShippedConfigurationWithoutAsking) {
    UseDevice(true);
    boot = MakeBoot();
    ASSERT_TRUE(RunUntilPlaying());
    ASSERT_TRUE(app->levelList);
    ASSERT_FALSE(app->levelList->empty());
    EXPECT_EQ(app->levelList->front(), "RidgeGlide_1");
    // Both lists begin with "RidgeGlide_1", so the length tells them apart: the backend's has
    // exactly two entries.
    EXPECT_GT(app->levelList->size(), 2u) << "the shipped list, not the backend's";
    EXPECT_EQ(engine::Preferences::GetString("CFGID"), "localConfig");
    // Without a path this covers every request, tracking deliveries included.
    EXPECT_TRUE(backend.Received().empty());
    EXPECT_FALSE(boot->IsInternetConnected());
}

// A lookup the backend fails leaves the shipped configuration in play; once the backend is back, regaining
// focus fetches the configuration it now offers.
TEST_F(BootOnlineTest, FocusRegainedAfterAFailedLookupFetchesTheConfiguration) {
    UseDevice(false);
    backend.Answer("/rc/config", 500, "{}");
    boot = MakeBoot();
    ASSERT_TRUE(RunUntilPlaying());
    ASSERT_TRUE(app->levelList);
    EXPECT_EQ(engine::Preferences::GetString("CFGID"), "localConfig");
    // One request means the failed lookup was not repeated during the start-up itself.
    EXPECT_EQ(backend.Count("/rc/config"), 1u);

    // Replaces the failing answer before focus returns, as that is what sets off the next lookup.
    backend.Answer("/rc/config", 200, R"({"message":")" + backend.Url("/configs/cfg-online.json") + "\"}");
    engine::AppLifecycle::SetFocused(false);
    Frames(2);
    engine::AppLifecycle::SetFocused(true);
    ASSERT_TRUE(RunUntil([&] { return engine::Preferences::GetString("CFGID") == "cfg-online"; }));
    // The failed lookup of the start plus the one after focus came back.
    EXPECT_EQ(backend.Count("/rc/config"), 2u);
    EXPECT_EQ(*app->levelList, (std::vector<std::string>{"RidgeGlide_1", "Online_2"}));
    EXPECT_EQ(backend.Count("/player/auth"), 1u) << "the user id is kept";
}

}  // namespace
