#include <gtest/gtest.h>

#include "engine/core/Entity.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/device/AttributionSdk.h"
#include "engine/device/NullDeviceServices.h"
#include "engine/device/Sdks.h"
#include "gameplay/BasicEvent.h"
#include "gameplay/EventChannel.h"
#include "monetisation/AttributionTracker.h"
#include "monetisation/HapticFeedback.h"
#include "monetisation/NBHelperCallback.h"
#include "tests/support/EngineFixture.h"

using namespace Nubrisk;

namespace {

class DeviceExtrasTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::World::Get().scenes().CreateScene("Main");
        auto made = std::make_unique<engine::NullDeviceServices>();
        // The raw pointer is taken before the move, since ownership passes to the engine; it
        // serves to read the recorded pulses while this device stays installed.
        device = made.get();
        engine::DeviceServices::Use(std::move(made));
    }
    void TearDown() override {
        engine::Sdks::Clear();
        EngineTest::TearDown();
    }
    engine::NullDeviceServices* device = nullptr;
};

TEST_F(DeviceExtrasTest, EachFeedbackKindAsksForItsPulseAndNoneForNothing) {
    using engine::HapticPulse;
    struct Case {
        UIFeedbackType type;
        std::optional<HapticPulse> pulse;
    };
    // The last row casts 42, which matches none of the kinds listed above it, and expects it to be
    // ignored just as NONE is.
    const Case cases[] = {
        {UIFeedbackType::NONE, std::nullopt},
        {UIFeedbackType::Selection, HapticPulse::Selection},
        {UIFeedbackType::ImpactLight, HapticPulse::ImpactLight},
        {UIFeedbackType::ImpactMedium, HapticPulse::ImpactMedium},
        {UIFeedbackType::ImpactHeavy, HapticPulse::ImpactHeavy},
        {UIFeedbackType::Success, HapticPulse::Success},
        {UIFeedbackType::Warning, HapticPulse::Warning},
        {UIFeedbackType::Error, HapticPulse::Error},
        {static_cast<UIFeedbackType>(42), std::nullopt},
    };
    for (const Case& c : cases) {
        // The record gathers pulses across calls, so it is emptied for each row; a size of 1 then
        // means one pulse from this kind.
        device->haptics.clear();
        HapticFeedback::Generate(c.type);
        if (c.pulse) {
            ASSERT_EQ(device->haptics.size(), 1u) << static_cast<int>(c.type);
            EXPECT_EQ(device->haptics[0], *c.pulse);
        } else {
            EXPECT_TRUE(device->haptics.empty()) << static_cast<int>(c.type);
        }
    }
}

// Attribution connects at start and on every resume, never on a pause.
TEST_F(DeviceExtrasTest, AttributionConnectsAtStartAndOnEachResume) {
    engine::InstallAttributionSdkStandIn();
    AttributionTracker* tracker = AttributionTracker::Instance();
    tracker->Init();
    auto& sdk = engine::Sdks::Get<engine::AttributionSdk>();
    EXPECT_EQ(sdk.connections(), 1);
    tracker->OnApplicationPause(true);
    EXPECT_EQ(sdk.connections(), 1);
    tracker->OnApplicationPause(false);
    EXPECT_EQ(sdk.connections(), 2);
}

TEST_F(DeviceExtrasTest, StylusTapRaisesItsChannel) {
    auto* relay = engine::Entity::Create("NBHelper")->AddComponent<NBHelperCallback>();
    relay->OnApplePencil("ignored");  // no channel set: nothing to raise, nothing breaks
    relay->ApplePencilTap = EventChannels::Get<BasicEvent>("Tests/ApplePencilTap");
    int taps = 0;
    engine::Entity* holder = engine::Entity::Create("Listener");
    // The holder stays inactive until the channel and the response are set, so the listener wakes
    // with both in place.
    holder->SetActive(false);
    auto* listener = holder->AddComponent<BasicEventListener>();
    listener->Event = relay->ApplePencilTap;
    listener->Response.AddListener([&] { ++taps; });
    holder->SetActive(true);
    relay->OnApplePencil("{\"tap\":1}");
    EXPECT_EQ(taps, 1);
}

}  // namespace
