#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Application.h"
#include "engine/device/AttributionSdk.h"
#include "engine/device/PushSdk.h"
#include "engine/device/Sdks.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

class PushSdkTest : public EngineTest {
protected:
    // The SDKs go first, while the fixture that their callbacks point to is still alive. The delay
    // is static and would carry over to other tests.
    void TearDown() override {
        Sdks::Clear();
        StandInPushSdk::tokenDelay = 1.0;
        EngineTest::TearDown();
    }
    // Subscribes to both events and records what arrives.
    void Listen(PushSdk& sdk) {
        // The callbacks belong to this one instance, so a test that gets a new one must call
        // Listen again.
        sdk.SubscribeTokenReceived(
            [this](const Sdk&, const PushTokenEvent& e) { tokens.push_back(e.token); });
        sdk.SubscribeMessageReceived(
            [this](const Sdk&, const PushMessageEvent& e) { messages.push_back(e.message); });
    }
    std::vector<std::string> tokens;
    std::vector<PushMessage> messages;
};

// The callback must run even when the SDK is missing, or a caller waiting for the status would
// hang. Deliver returns false to show that nobody received the message.
TEST_F(PushSdkTest, NullTwinReportsTheSdkMissingAndDropsMessages) {
    PushSdk& sdk = Sdks::Get<PushSdk>();
    std::optional<PushDependencyStatus> status;
    sdk.CheckAndFixDependencies([&](PushDependencyStatus s) { status = s; });
    ASSERT_TRUE(status);
    EXPECT_NE(*status, PushDependencyStatus::AVAILABLE);
    Listen(sdk);
    EXPECT_FALSE(sdk.Deliver({"script", PushNotification{"T", "B"}}));
    Frames(120);
    EXPECT_TRUE(tokens.empty());
    EXPECT_TRUE(messages.empty());
}

// The delay runs from the check and not from the installation, so the first 120 frames bring
// nothing. After the check, 30 frames are still too few and 90 are enough.
TEST_F(PushSdkTest, StandInSendsItsTokenAfterTheCheckAndKeepsItAcrossRuns) {
    InstallPushSdkStandIn();
    PushSdk& sdk = Sdks::Get<PushSdk>();
    Listen(sdk);
    Frames(120);
    EXPECT_TRUE(tokens.empty()) << "no token before the dependency check";
    std::optional<PushDependencyStatus> status;
    sdk.CheckAndFixDependencies([&](PushDependencyStatus s) { status = s; });
    EXPECT_EQ(status, PushDependencyStatus::AVAILABLE);
    Frames(30);
    EXPECT_TRUE(tokens.empty()) << "the token takes a moment";
    Frames(60);
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(tokens[0].size(), 32u);
    EXPECT_EQ(sdk.token(), tokens[0]);
    // A second check sends no second token.
    sdk.CheckAndFixDependencies(nullptr);
    Frames(120);
    EXPECT_EQ(tokens.size(), 1u);

    // A new run (the instance made again) hands out the same token.
    std::string first = tokens[0];
    // The reset ends the old instance, so its reference and subscriptions are of no more use. The
    // persistent path is set to the same folder again because the token is kept there; with
    // another folder the new run would make a new token.
    World::Reset();
    Application::SetPersistentDataPath(dataDir.string());
    tokens.clear();
    PushSdk& again = Sdks::Get<PushSdk>();
    Listen(again);
    again.CheckAndFixDependencies(nullptr);
    Frames(90);
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(tokens[0], first);
}

// Messages need no dependency check beforehand. The notification is optional, and a message
// without one still arrives with that part empty.
TEST_F(PushSdkTest, StandInDeliversMessagesWithAndWithoutANotification) {
    InstallPushSdkStandIn();
    PushSdk& sdk = Sdks::Get<PushSdk>();
    Listen(sdk);
    EXPECT_TRUE(sdk.Deliver({"script", PushNotification{"Hello", "Come back"}}));
    EXPECT_TRUE(sdk.Deliver({"server", std::nullopt}));
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].from, "script");
    ASSERT_TRUE(messages[0].notification);
    EXPECT_EQ(messages[0].notification->title, "Hello");
    EXPECT_EQ(messages[0].notification->body, "Come back");
    EXPECT_FALSE(messages[1].notification);
}

// The check starts a routine that would set the token later. The 120 frames run past the delay, so
// a routine that had outlived its instance would show itself here.
TEST_F(PushSdkTest, ADestroyedStandInSendsNoLateToken) {
    InstallPushSdkStandIn();
    Sdks::Get<PushSdk>().CheckAndFixDependencies(nullptr);
    Sdks::Clear();  // the instance goes while its token routine waits
    Frames(120);    // must not touch the freed instance
    EXPECT_EQ(Sdks::Get<PushSdk>().token(), "");
}

TEST(AttributionSdkTest, KeysAreThirtyTwoUpperCaseLettersOrDigits) {
    struct Case {
        const char* key;
        bool ok;
    };
    // The failing keys are one character short, in lower case, of the right length but with a dash
    // at the end, and empty.
    for (Case c :
         {Case{"ZP4T7RQ2M9XK3W8BLN6V1CJH5DFG0SYA", true}, Case{"ZP4T7RQ2M9XK3W8BLN6V1CJH5DFG0SY", false},
          Case{"zp4t7rq2m9xk3w8bln6v1cjh5dfg0sya", false}, Case{"ZP4T7RQ2M9XK3W8BLN6V1CJH5DFG0SY-", false},
          Case{"", false}})
        EXPECT_EQ(IsAttributionKey(c.key), c.ok) << c.key;
}

// Connect without an instance is ignored and not remembered for later, and a refused key leaves no
// instance behind. Once there is one, each call counts, so two calls make two connections.
TEST(AttributionSdkTest, StandInConnectsOnlyWithAnInstance) {
    StandInAttributionSdk sdk;
    sdk.Connect();
    EXPECT_EQ(sdk.connections(), 0);
    EXPECT_FALSE(sdk.getAttributionInstance("short"));
    sdk.Connect();
    EXPECT_EQ(sdk.connections(), 0);
    EXPECT_TRUE(sdk.getAttributionInstance("ZP4T7RQ2M9XK3W8BLN6V1CJH5DFG0SYA"));
    sdk.Connect();
    sdk.Connect();
    EXPECT_EQ(sdk.connections(), 2);
}

}  // namespace
