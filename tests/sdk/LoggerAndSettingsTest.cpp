/*
 * Checks the SDK's log front end and its key-value settings against the real engine underneath. A
 * log test installs a user id source, writes through Logger and compares the lines that LogCapture
 * caught, prefix and level included. The settings tests go in through OfflineData and look at the
 * result from below, in engine::Preferences or in prefs.json, or set the store up from below and
 * read it through OfflineData. The id source is static state shared between tests, so it has to be
 * cleared after use.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "sdk/Logger.h"
#include "sdk/OfflineData.h"
#include "sdk/SaveString.h"
#include "tests/support/EngineFixture.h"

using engine::LogCapture;
using engine::LogLevel;
using Nubrisk::Logger;
using Nubrisk::OfflineData;

namespace {

class LoggerTest : public EngineTest {
protected:
    // A source set by a test captures a local of that test by reference, and the local is gone by
    // now. Clearing the source before the base teardown keeps a line logged there from calling it.
    void TearDown() override {
        Logger::SetUserIdSource(nullptr);
        EngineTest::TearDown();
    }
};

TEST_F(LoggerTest, ErrorAndImportantAlwaysWriteAndCarryTheUserIdOnceKnown) {
    LogCapture log;
    Logger::Error("Start Getting Country", "[DeviceInfo]");
    std::string uid;
    // The capture is by reference, so assigning uid later changes the prefix without installing
    // the source again.
    Logger::SetUserIdSource([&uid] { return uid; });
    Logger::Important("still unknown");  // a source that answers "" means no user id yet
    uid = "u1";
    Logger::Error("Start Getting Country", "[DeviceInfo]");
    Logger::Important("Completed Level A_1");

    // An assertion rather than an expectation, because the lines are indexed next. The second
    // argument of a call replaces the default "[Nubrisk]" tag, and a known id goes between tag and
    // message: "[DeviceInfo]" + "[u1]" + "Start Getting Country".
    ASSERT_EQ(log.Lines().size(), 4u);
    EXPECT_EQ(log.Lines()[0].text, "[DeviceInfo]Start Getting Country");
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
    EXPECT_EQ(log.Lines()[1].text, "[Nubrisk]still unknown");
    EXPECT_EQ(log.Lines()[2].text, "[DeviceInfo][u1]Start Getting Country");
    EXPECT_EQ(log.Lines()[3].text, "[Nubrisk][u1]Completed Level A_1");
    EXPECT_EQ(log.Lines()[3].level, LogLevel::Info);
}

TEST_F(LoggerTest, InfoAndWarningAreSilentInThisBuild) {
    // Ties the test to the build flag: with _isDebug true it stops compiling instead of failing on
    // lines that were rightly written.
    static_assert(!Logger::_isDebug);
    LogCapture log;
    Logger::Info("details");
    Logger::Warning("careful", "[Boot]");
    EXPECT_TRUE(log.Lines().empty());
}

using OfflineDataTest = EngineTest;

TEST_F(OfflineDataTest, EmptyKeyWritesStoreNothingAndLogOneLineEach) {
    struct Case {
        const char* operation;
        void (*write)();
    };
    const Case cases[] = {
        {"SetFloat", [] { OfflineData::SetFloat("", 1.5f); }},
        {"SetInt", [] { OfflineData::SetInt("", 5); }},
        {"SetString", [] { OfflineData::SetString("", "x"); }},
        {"SetBool", [] { OfflineData::SetBool("", true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        // A new capture for each row, so the count of one belongs to this write alone.
        LogCapture log;
        c.write();
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
        EXPECT_EQ(log.Lines()[0].text,
                  std::string("[Nubrisk]NubriskOfflineData - ") + c.operation + ": Key can't null");
        EXPECT_FALSE(engine::Preferences::HasKey(""));
    }
    // The writes are turned away before anything is saved, so not even an empty file appears.
    EXPECT_FALSE(std::filesystem::exists(dataDir / "prefs.json"));
}

TEST_F(OfflineDataTest, EmptyKeyReadsAnswerTheDefaultWithoutLookingInTheStore) {
    // Even a store that does hold the empty key is not consulted.
    engine::Preferences::SetString("", "stored");
    // 7 differs from the integer default 3, and it is not 1, so a GetBool that reached the store
    // would answer false instead of the default true.
    engine::Preferences::SetInt("", 7);
    EXPECT_EQ(OfflineData::GetString("", "x"), "x");
    EXPECT_EQ(OfflineData::GetInt("", 3), 3);
    EXPECT_EQ(OfflineData::GetFloat("", 2.5f), 2.5f);
    EXPECT_TRUE(OfflineData::GetBool("", true));
}

TEST_F(OfflineDataTest, BoolIsTrueOnlyForTheIntegerOne) {
    const std::pair<int, bool> cases[] = {{1, true}, {0, false}, {2, false}, {-1, false}};
    for (auto [stored, expected] : cases) {
        engine::Preferences::SetInt("flag", stored);
        // The default is the opposite of the expected answer, so a pass cannot come from the
        // default: for a stored 2 the default is true and false must come back.
        EXPECT_EQ(OfflineData::GetBool("flag", !expected), expected) << "stored " << stored;
    }
    EXPECT_TRUE(OfflineData::GetBool("absent", true));
    OfflineData::SetBool("written", true);
    EXPECT_EQ(engine::Preferences::GetInt("written"), 1);
}

TEST_F(OfflineDataTest, ValuesSurviveAReloadOfTheStore) {
    // Written through the constant and read back below by its literal text, which pins the stored
    // key. Renaming it would leave ids saved earlier unread.
    OfflineData::SetString(Nubrisk::SDK::SaveString::NBUID, "u-42");
    // 0.25 has an exact binary form, so comparing with == after the trip through the file is
    // sound.
    OfflineData::SetFloat("volume", 0.25f);
    OfflineData::SetInt("count", -3);
    engine::Preferences::Reload();
    EXPECT_EQ(OfflineData::GetString("NBUID"), "u-42");
    EXPECT_EQ(OfflineData::GetFloat("volume"), 0.25f);
    EXPECT_EQ(OfflineData::GetInt("count"), -3);
    EXPECT_TRUE(OfflineData::ContainsKey("count"));
    OfflineData::ClearKey("count");
    EXPECT_FALSE(OfflineData::ContainsKey("count"));
}

TEST_F(OfflineDataTest, DamagedPreferenceFileReadsAsEmptyWithAnErrorLineAndIsRewrittenWhole) {
    OfflineData::SetString("LANGUAGE", "EN");
    {
        // Replaces the valid file with one cut off inside a string. The inner scope closes the
        // stream, so the bytes are on disk before the reload.
        std::ofstream damaged(dataDir / "prefs.json", std::ios::trunc);
        damaged << "{\"LANGUAGE\": {\"s\": \"E";
    }
    engine::Preferences::Reload();
    // The capture starts after Reload and still sees the error, so the file is parsed at the first
    // read and not by Reload itself.
    LogCapture log;
    EXPECT_EQ(OfflineData::GetString("LANGUAGE", "none"), "none");
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains("damaged"));

    OfflineData::SetString("LANGUAGE", "VI");
    engine::Preferences::Reload();
    EXPECT_EQ(OfflineData::GetString("LANGUAGE"), "VI");
    // Still the one error from before: the second reload parsed the rewritten file without
    // complaint.
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
}

}  // namespace
