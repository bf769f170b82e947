/*
 * Loads the shipped build list and its start-up scene into the engine's test world and checks that
 * the scene's objects exist and are connected. Errors logged during the load are collected through
 * a log sink, so a load that returns a scene but complains still fails the test.
 */
#include <gtest/gtest.h>

#include "core/Boot.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/device/NullDeviceServices.h"
#include "gameplay/BasicEvent.h"
#include "gameplay/EventChannel.h"
#include "monetisation/PushMessagingManager.h"
#include "sdk/NewVersionChecker.h"
#include "tests/support/EngineFixture.h"
#include "ui/UIManager.h"

namespace {

// The shipped start-up scene: index 0 of the build list, its managers in place, and the level progression's
// push-start channel wired to the push manager.
TEST_F(EngineTest, StartUpSceneHoldsItsManagersAndWiresThePushStart) {
    auto& scenes = engine::World::Get().scenes();
    std::vector<std::string> errors;
    int sink = engine::Log::AddSink([&](engine::LogLevel level, std::string_view line) {
        if (level == engine::LogLevel::Error) errors.emplace_back(line);
    });
    ASSERT_TRUE(scenes.LoadBuildListFile(std::string(ZP_SOURCE_DIR_PATH) + "/assets/Scenes/build.json"));
    ASSERT_FALSE(scenes.buildList().empty());
    EXPECT_EQ(scenes.buildList()[0], "Scenes/Boot.json");
    // The offline device is installed before the load, because the scene brings up Boot, which
    // would use the network if it found one.
    engine::DeviceServices::Use(std::make_unique<engine::NullDeviceServices>(true));
    ASSERT_NE(scenes.LoadSceneNow("Boot"), nullptr);
    engine::Log::RemoveSink(sink);
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    ASSERT_NE(Boot::Instance(), nullptr);
    EXPECT_NE(Boot::Instance()->gameInfo, nullptr);
    EXPECT_NE(UIManager::Instance(), nullptr);
    EXPECT_NE(Nubrisk::SDK::NewVersionChecker::Instance(), nullptr);
    auto* push = Nubrisk::PushMessagingManager::Instance();
    ASSERT_NE(push, nullptr);
    EXPECT_NE(push->MessageNotifyEvent, nullptr);
    // The flag is checked before the channel is raised, so its change shows that the scene's
    // wiring reaches the push manager.
    EXPECT_FALSE(push->isInitCall);
    EventChannels::Get<BasicEvent>("Events/InitPushMessaging")->Raise();
    EXPECT_TRUE(push->isInitCall);
}

}  // namespace
