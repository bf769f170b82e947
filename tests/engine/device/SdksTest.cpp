/*
 * Exercises the SDK registry with tiny push interfaces instead of real SDKs. An interface names
 * its kind and its null twin; Sdks::Register files a factory for it, and Sdks::Get hands out the
 * object that the factory makes, or the null twin while none is registered. Registrations outlive
 * a world reset but instances do not, so the fixture has to clear the registry after each test.
 */
#include <gtest/gtest.h>

#include "tests/support/EngineFixture.h"
#include "engine/device/Sdks.h"

using namespace engine;

namespace {

// A small SDK interface of the shape the real ones take.
class NullPushSdk;
class PushSdk : public Sdk {
public:
    static constexpr SdkKind kKind = SdkKind::Push;
    using Null = NullPushSdk;
    virtual std::string Token() = 0;
};

class NullPushSdk final : public PushSdk {
public:
    std::string_view name() const override { return "null"; }
    std::string Token() override { return ""; }
};

class StandInPushSdk final : public PushSdk {
public:
    // Counts constructions through the caller's int, which is how the tests tell a kept instance
    // from a newly made one.
    explicit StandInPushSdk(int* made) { ++*made; }
    std::string_view name() const override { return "stand-in"; }
    std::string Token() override { return "token-1"; }
};

// Another interface that claims the same kind by mistake.
class OtherPushSdk : public Sdk {
public:
    static constexpr SdkKind kKind = SdkKind::Push;
    using Null = class NullOtherPushSdk;
};
class NullOtherPushSdk final : public OtherPushSdk {
public:
    std::string_view name() const override { return "null"; }
};

class SdksTest : public EngineTest {
protected:
    void TearDown() override {
        // The registered factories capture locals of the test body by reference and would survive
        // into the next test, so they are dropped before the base class tears down.
        Sdks::Clear();
        EngineTest::TearDown();
    }
};

TEST_F(SdksTest, NullTwinUntilAStandInRegisters) {
    EXPECT_FALSE(Sdks::IsRegistered(SdkKind::Push));
    EXPECT_EQ(Sdks::Get<PushSdk>().name(), "null");
    EXPECT_EQ(Sdks::Get<PushSdk>().Token(), "");

    int made = 0;
    Sdks::Register<PushSdk>([&] { return std::make_unique<StandInPushSdk>(&made); });
    EXPECT_TRUE(Sdks::IsRegistered(SdkKind::Push));
    EXPECT_FALSE(Sdks::IsRegistered(SdkKind::Ads));
    EXPECT_EQ(Sdks::Get<PushSdk>().Token(), "token-1");
    // Two lookups give one address, so the factory ran once and callers share the instance.
    EXPECT_EQ(&Sdks::Get<PushSdk>(), &Sdks::Get<PushSdk>());
    EXPECT_EQ(made, 1);

    World::Reset();  // instances go, the registration stays
    EXPECT_EQ(Sdks::Get<PushSdk>().name(), "stand-in");
    EXPECT_EQ(made, 2);
}

TEST_F(SdksTest, ASecondRegistrationReplacesTheFirstWithAWarning) {
    int made = 0;
    Sdks::Register<PushSdk>([&] { return std::make_unique<StandInPushSdk>(&made); });
    EXPECT_EQ(Sdks::Get<PushSdk>().name(), "stand-in");
    // Starts capturing after the first registration, so the count below belongs to the second one
    // alone.
    LogCapture log;
    Sdks::Register<PushSdk>([] { return std::make_unique<NullPushSdk>(); });
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
    EXPECT_EQ(Sdks::Get<PushSdk>().name(), "null");
}

TEST_F(SdksTest, TwoInterfacesOfOneKindEachGetAnObjectOfTheirOwnType) {
    int made = 0;
    Sdks::Register<PushSdk>([&] { return std::make_unique<StandInPushSdk>(&made); });
    LogCapture log;
    // The Push slot holds a PushSdk factory, and its object is no OtherPushSdk. Get logs an error
    // and answers with this interface's own null twin, while the PushSdk registration goes on
    // working.
    OtherPushSdk& other = Sdks::Get<OtherPushSdk>();
    EXPECT_NE(dynamic_cast<NullOtherPushSdk*>(&other), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_EQ(Sdks::Get<PushSdk>().Token(), "token-1");
}

}  // namespace
