// Requests to the backend, the build settings record and the --backend address.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "FakeBackend.h"
#include "engine/core/Log.h"
#include "sdk/BackendRecords.h"
#include "sdk/GameInfo.h"
#include "sdk/Utils.h"

using namespace engine;
namespace Utils = Nubrisk::Utils;
using Nubrisk::GameInfo;

namespace {

// Builds requests with Utils::GetRequest and compares what the fake backend received. The tests of
// GameInfo read the build settings without sending anything.
class RequestBuilding : public SdkServiceTest {
protected:
    // The override is static and would carry over into the next test; an empty text switches it
    // off.
    void TearDown() override {
        GameInfo::SetBackendOverride("");
        SdkServiceTest::TearDown();
    }
    // isDone is true after a failure as well, so callers look at ok() or result() themselves.
    std::shared_ptr<WebRequest> SendAndWait(std::shared_ptr<WebRequest> request) {
        request->Send();
        EXPECT_TRUE(RunUntil([&] { return request->isDone(); }));
        return request;
    }
};

TEST_F(RequestBuilding, TokenAndJsonHeaderOnlyWhenGiven) {
    backend.Answer("/player/auth", 200, R"({"nbuid":"u1"})");
    const auto body = Utils::GetBodyRawFromSerializeClass(
        Nubrisk::SDK::RemoteConfigRequestInfo("com.nubrisk.zombieparty", "", "Android", 42));
    auto full = SendAndWait(Utils::GetRequest(backend.Url("/player/auth"), "POST", "tok", body));
    EXPECT_TRUE(full->ok()) << full->error();
    EXPECT_EQ(full->text(), R"({"nbuid":"u1"})");
    // The time-out in seconds when the caller passes none.
    EXPECT_EQ(full->timeout, 5);
    // Sent after the first request has finished, so the order in the backend's record is certain:
    // got[0] is the full request, got[1] the bare one.
    auto bare = SendAndWait(Utils::GetRequest(backend.Url("/player/auth"), "POST"));

    const auto got = backend.Received("/player/auth");
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].method, "POST");
    EXPECT_EQ(got[0].token, "tok");
    EXPECT_EQ(got[0].contentType, "application/json");
    EXPECT_EQ(got[0].body,
              R"({"bundleId":"com.nubrisk.zombieparty","nbUid":"","platform":"Android","buildNumber":42})");
    EXPECT_EQ(got[1].token, "<none>");
    EXPECT_EQ(got[1].contentType, "");
    EXPECT_EQ(got[1].body, "");
}

TEST_F(RequestBuilding, AnswerPastTheTimeOutIsANetworkError) {
    backend.Answer("/rc/build", 200, R"({"message":"43"})");
    backend.Delay("/rc/build", 2);
    // The time-out of 0.2 seconds given for this one request ends it long before the answer at 2
    // seconds. The 200 that was prepared plays no part in the result.
    auto request = SendAndWait(Utils::GetRequest(backend.Url("/rc/build"), "POST", "t", {}, 0.2));
    EXPECT_EQ(request->result(), WebRequestResult::NetworkError);
}

TEST_F(RequestBuilding, ShippedGameInfoHasEveryFieldAndTheLocalBackend) {
    LogCapture log;
    auto info = GameInfo::Load();
    ASSERT_TRUE(info);
    // A clean load logs nothing, so a missing or mistyped field in the shipped file shows up here
    // even if it is not compared below.
    EXPECT_EQ(log.Count(LogLevel::Error) + log.Count(LogLevel::Warning), 0u);
    EXPECT_EQ(info->ApiBaseUrl(), "http://127.0.0.1:8787/");
    EXPECT_EQ(info->remoteConfigAPI, "rc/config");
    EXPECT_EQ(info->trackingEventAPI, "tracking/events");
    EXPECT_EQ(info->trackingConnectAPI, "tracking/connect");
    EXPECT_EQ(info->playerAuthAPI, "player/auth");
    EXPECT_EQ(info->nubriskToken, "zp-dev-6c1f0a9e");
    // Presence is enough for these, so their values can change without touching the test.
    for (const std::string* field : {&info->AdMediationIOSKey, &info->AdMediationAndroidKey, &info->iOSAppID,
                                     &info->SocialAppID, &info->buildVersion})
        EXPECT_FALSE(field->empty());
    int build = 0;
    // buildNumber is kept as text. std::stoi throws if it does not start with a number, and the
    // assignment inside the macro keeps the value for the next check.
    EXPECT_NO_THROW(build = std::stoi(info->buildNumber));
    EXPECT_GT(build, 0);
}

TEST_F(RequestBuilding, BackendOverrideReplacesTheDecodedAddress) {
    // Given without a final slash, and one is added: API paths such as "player/auth" have no
    // leading slash, so the base address must end in one. The second address already has it and
    // keeps its path "/zp/" unchanged.
    GameInfo::SetBackendOverride("http://127.0.0.1:9999");
    auto info = GameInfo::Load();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->ApiBaseUrl(), "http://127.0.0.1:9999/");
    EXPECT_EQ(info->playerAuthAPI, "player/auth");  // only the address changes
    GameInfo::SetBackendOverride("https://api.example.com/zp/");
    EXPECT_EQ(GameInfo::Load()->ApiBaseUrl(), "https://api.example.com/zp/");
    GameInfo::SetBackendOverride("");
    EXPECT_EQ(GameInfo::Load()->ApiBaseUrl(), "http://127.0.0.1:8787/");
}

TEST_F(RequestBuilding, BrokenBuildSettingsAreLogged) {
    // loads separates the two kinds of trouble: without a readable file there is no GameInfo at
    // all, while a single bad field is logged and the record still comes back.
    struct Case {
        const char* text;  // nullptr: no file
        bool loads;
        const char* logged;
    };
    const Case cases[] = {
        {nullptr, false, "No build settings at"},
        {"{not json", false, "not JSON"},
        {R"({"buildNumber": 42, "playerAuthAPI": "player/auth"})", true, ".buildNumber: expected a text"},
        {R"({"apiURL": "%%%"})", true, "GameInfo.apiURL"},
    };
    const auto path = dataDir / "GameInfo.json";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "missing");
        std::filesystem::create_directories(dataDir);
        // Clears the previous row's file, so that the row without text really finds none.
        std::filesystem::remove(path);
        if (c.text) std::ofstream(path) << c.text;
        LogCapture log;
        auto info = GameInfo::Load(path.string());
        EXPECT_EQ(info.has_value(), c.loads);
        if (info) {
            // Empty in both rows that load, for different reasons: one has no apiURL, the other
            // has one that cannot be decoded.
            EXPECT_EQ(info->ApiBaseUrl(), "");
        }
        EXPECT_TRUE(log.Contains(c.logged));
    }
}

TEST_F(RequestBuilding, EscapedLinkSurvivesAQuery) {
    // A space becomes %20 and not +, and the separators : / ? = & are escaped too, so the link
    // stays one value inside a query.
    EXPECT_EQ(Utils::EscapeUrl("http://h:1/configs/a b.json?x=1&y=2"),
              "http%3A%2F%2Fh%3A1%2Fconfigs%2Fa%20b.json%3Fx%3D1%26y%3D2");
    // The address has 22 bytes, one more than seven groups of three, so the encoding ends in "==".
    EXPECT_EQ(Utils::EncodeBase64("http://127.0.0.1:8787/"), "aHR0cDovLzEyNy4wLjAuMTo4Nzg3Lw==");
    // A single byte needs the same padding, which decoding has to drop instead of returning extra
    // bytes.
    EXPECT_EQ(Utils::DecodeBase64(Utils::EncodeBase64("a")), "a");
}

}  // namespace
