// Device identity: the facts from the device services and the user id from the backend.
#include <gtest/gtest.h>

#include <optional>

#include "FakeBackend.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "sdk/DeviceInfo.h"
#include "sdk/Logger.h"
#include "sdk/NubriskSDK.h"
#include "sdk/OfflineData.h"
#include "sdk/SaveString.h"

using namespace engine;
using Nubrisk::OfflineData;
using Nubrisk::SDK::DeviceInfo;
using Nubrisk::SDK::SaveString;

namespace {

// Checks the device facts and the user id request by running both against a null device and a fake
// server. A test first sets the device's values, the stored id and the server's answer, then runs
// Init, which reports back on a later frame, and only then asks for the id. Results are read from
// three places that can differ: the value given to the callback, the id held in memory and the
// stored preference.
class DeviceInfoTest : public SdkServiceTest {
protected:
    // Works once per world, because a second Init does not call back and the wait would run out. A
    // test that needs a new start has to reset the world first.
    DeviceInfo* InitDevice() {
        DeviceInfo* info = DeviceInfo::Instance();
        bool answered = false;
        info->Init([&] { answered = true; });
        EXPECT_FALSE(answered);  // the advertising id comes on a later frame
        EXPECT_TRUE(RunUntil([&] { return answered; }));
        return info;
    }
    // Runs one user-id request to its end; the callback's value, or none when it was not called.
    std::optional<std::string> RequestUserId() {
        // Stays empty when the callback does not run, which is a different result from a callback
        // that delivers an empty id.
        std::optional<std::string> got;
        bool ended = false;
        // The lambda captures nothing and takes what it needs as parameters. A coroutine's
        // parameters are copied into its frame, but captures stay in the lambda object, which is
        // gone after this statement while the routine is still waiting.
        Routines::Get().Start([](DeviceInfo* info, Nubrisk::GameInfo gi, std::optional<std::string>* out,
                                 bool* done) -> Routine {
            co_await info->RequestingNBUID(gi, [out](const std::string& uid) { *out = uid; });
            *done = true;
        }(DeviceInfo::Instance(), gameInfo, &got, &ended));
        EXPECT_TRUE(RunUntil([&] { return ended; }));
        return got;
    }
};

TEST_F(DeviceInfoTest, FactsComeFromTheDeviceAndInitRunsOnce) {
    device->model = "Pixel Test";
    device->os = "TestOS 3";
    device->locale = {"vi", "vn"};
    // Stored before Init, so the device starts with this id without asking the server.
    OfflineData::SetString(SaveString::NBUID, "kept-uid");
    DeviceInfo* info = InitDevice();
    EXPECT_EQ(info->Platform(), "Android");
    EXPECT_EQ(info->DeviceModel(), "Pixel Test");
    EXPECT_EQ(info->OsVersion(), "TestOS 3");
    EXPECT_EQ(info->DeveloperDeviceID(), device->deviceId);
    EXPECT_EQ(info->AdvertisingID(), device->advertising.id);
    EXPECT_EQ(info->LimitedAdTrackingInteger(), 0);
    // The device gave "vn"; the country is reported in upper case.
    EXPECT_EQ(info->Country(), "VN");
    EXPECT_EQ(info->NBUID(), "kept-uid");

    LogCapture log;
    Nubrisk::Logger::Important("hello", "[Boot]");
    EXPECT_TRUE(log.Contains("[Boot][kept-uid]hello"));

    bool again = false;
    info->Init([&] { again = true; });
    // The callback of a first Init comes on a later frame, so frames must pass before its absence
    // proves anything.
    Frames(3);
    EXPECT_FALSE(again);
}

TEST_F(DeviceInfoTest, UnknownCountryIsAskedAgainOnRead) {
    device->locale = {"en", ""};
    DeviceInfo* info = InitDevice();
    EXPECT_EQ(info->Country(), "");
    // An empty country is not kept as the answer: the next read asks the device again and finds
    // "de".
    device->locale = {"de", "de"};
    EXPECT_EQ(info->Country(), "DE");
}

TEST_F(DeviceInfoTest, UserIdRequestCarriesTheDeviceAndStoresTheAnswer) {
    backend.Answer("/player/auth", 200, R"({"nbuid":"abc"})");
    device->model = "Pixel Test";
    device->locale = {"vi", "VN"};
    InitDevice();
    EXPECT_EQ(RequestUserId(), "abc");
    EXPECT_EQ(DeviceInfo::Instance()->NBUID(), "abc");
    EXPECT_EQ(OfflineData::GetString(SaveString::NBUID), "abc");

    const auto got = backend.Received("/player/auth");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].token, FakeBackend::TOKEN);
    EXPECT_EQ(got[0].contentType, "application/json");
    // The ordered JSON type keeps the keys as they were sent; the plain one would sort them and
    // the order check below would mean nothing.
    const auto body = nlohmann::ordered_json::parse(got[0].body);
    std::vector<std::string> keys;
    for (auto it = body.begin(); it != body.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"advertisingId", "developerDeviceId", "bundleId", "platform",
                                              "country", "device", "osVersion", "nbUid", "socialId"}));
    EXPECT_EQ(body["advertisingId"], device->advertising.id);
    EXPECT_EQ(body["developerDeviceId"], device->deviceId);
    EXPECT_EQ(body["bundleId"], "com.nubrisk.zombieparty");
    EXPECT_EQ(body["platform"], "Android");
    EXPECT_EQ(body["country"], "VN");
    EXPECT_EQ(body["device"], "Pixel Test");
    // No id was stored when the request went out, so it carries an empty one even though the
    // answer then supplies "abc".
    EXPECT_EQ(body["nbUid"], "");
}

TEST_F(DeviceInfoTest, LimitedTrackingSendsNoAdvertisingId) {
    backend.Answer("/player/auth", 200, R"({"nbuid":"abc"})");
    device->advertising.trackingLimited = true;
    DeviceInfo* info = InitDevice();
    EXPECT_EQ(info->LimitedAdTrackingInteger(), 1);
    RequestUserId();
    // at(0) throws when no request arrived, so the test fails cleanly instead of reading past the
    // end.
    EXPECT_EQ(nlohmann::json::parse(backend.Received("/player/auth").at(0).body)["advertisingId"], "");
    EXPECT_EQ(info->AdvertisingID(), "");
}

TEST_F(DeviceInfoTest, AnswersAndFailuresOfTheUserIdRequest) {
    struct Case {
        int status;
        std::string body;
        double delay;
        std::string uid;     // the callback's value (and nbUID afterwards)
        std::string stored;  // the preference afterwards
        std::string logged;  // a fragment of an error line, or ""
    };
    // Three outcomes. A good id replaces both the held and the stored one. A 200 answer without a
    // usable id empties the held one but leaves the preference at "kept". A failed or late request
    // changes neither. An id may have 64 characters but not 65, and the colon, the zero byte and
    // the accented letter are refused.
    const Case cases[] = {
        {200, R"({"nbuid":"abc"})", 0, "abc", "abc", ""},
        {200, R"({"NBUID":"abc"})", 0, "abc", "abc", ""},
        {200, R"({"nbuid":"abc","x":1})", 0, "abc", "abc", ""},  // the id alone, never "abc,x"
        {200, R"({"nbuid":"A-z_0.9"})", 0, "A-z_0.9", "A-z_0.9", ""},
        {200, R"({"nbuid":"a:b"})", 0, "", "kept", "user id refused"},
        {200, R"({"nbuid":"a\u0000b"})", 0, "", "kept", "user id refused"},
        {200, R"({"nbuid":"é"})", 0, "", "kept", "user id refused"},
        {200, R"({"nbuid":""})", 0, "", "kept", ""},
        {200, "{\"nbuid\":\"" + std::string(64, 'u') + "\"}", 0, std::string(64, 'u'), std::string(64, 'u'),
         ""},
        {200, "{\"nbuid\":\"" + std::string(65, 'u') + "\"}", 0, "", "kept", "user id refused"},
        {200, "{\"nbuid\":\"" + std::string(100000, 'u') + "\"}", 0, "", "kept", "user id refused"},
        {200, R"({"id":"abc"})", 0, "", "kept", ""},
        {200, "{not json", 0, "", "kept", "Authen answer is not a JSON object"},
        {500, "boom", 0, "kept", "kept", "500 - Authen Error with message: HTTP/1.1 500"},
        {401, "bad token", 0, "kept", "kept", "401 - Authen Error"},
        {403, "bad token", 0, "kept", "kept", "403 - Authen Error"},
        {404, "no route", 0, "kept", "kept", "404 - Authen Error"},
        {200, R"({"nbuid":"late"})", 1.0, "kept", "kept", "Authen Error with message"},
    };
    // Shorter than the 1.0 s delay of the last case, so that answer counts as a time-out. The
    // fixture's TearDown sets the limit back to 5.
    Nubrisk::Utils::SetRequestTimeout(0.3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.substr(0, 80));
        // Gives each case a DeviceInfo that has not run Init yet. The reset also ends the life of
        // the fixture's device pointer, so a new null device is installed and the old pointer must
        // not be used after this.
        World::Reset();
        DeviceServices::Use(std::make_unique<NullDeviceServices>());
        OfflineData::SetString(SaveString::NBUID, "kept");
        backend.Answer("/player/auth", c.status, c.body);
        // Set in each case, even to 0, because Answer keeps the delay a path already had.
        backend.Delay("/player/auth", c.delay);
        InitDevice();
        // Starts after InitDevice, so the check for zero errors covers the request alone.
        LogCapture log;
        EXPECT_EQ(RequestUserId(), c.uid);
        EXPECT_EQ(DeviceInfo::Instance()->NBUID(), c.uid);
        EXPECT_EQ(OfflineData::GetString(SaveString::NBUID), c.stored);
        if (!c.logged.empty()) {
            EXPECT_TRUE(log.Contains(c.logged));
        } else {
            EXPECT_EQ(log.Count(LogLevel::Error), 0u);
        }
        // An answer's bytes are never logged whole.
        for (const auto& line : log.Lines()) EXPECT_LT(line.text.size(), 400u);
        // The flag must drop after failures too, since a request made while it is set ends without
        // doing anything.
        EXPECT_FALSE(DeviceInfo::Instance()->IsRequestingNBUID());
    }
}

TEST_F(DeviceInfoTest, SecondRequestWhileOneRunsEndsWithoutCallingBack) {
    backend.Answer("/player/auth", 200, R"({"nbuid":"abc"})");
    // Keeps the first request open long enough for the second to start while it runs.
    backend.Delay("/player/auth", 0.2);
    InitDevice();
    DeviceInfo* info = DeviceInfo::Instance();
    int calls = 0;
    Routines::Get().Start(info->RequestingNBUID(gameInfo, [&](const std::string&) { ++calls; }));
    Frames(1);
    ASSERT_TRUE(info->IsRequestingNBUID());
    bool secondEnded = false;
    Routines::Get().Start([](DeviceInfo* d, Nubrisk::GameInfo gi, int* n, bool* done) -> Routine {
        // Adding 100 makes a wrong callback visible: the total would be 100 or 101 instead of 1.
        co_await d->RequestingNBUID(gi, [n](const std::string&) { *n += 100; });
        *done = true;
    }(info, gameInfo, &calls, &secondEnded));
    // Waits for both, because the second routine ends early and the first callback may still be on
    // its way.
    EXPECT_TRUE(RunUntil([&] { return secondEnded && !info->IsRequestingNBUID(); }));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(backend.Count("/player/auth"), 1u);
}

TEST_F(DeviceInfoTest, OfflineDeviceReportsNoNetwork) {
    DeviceServices::Use(std::make_unique<NullDeviceServices>(/*forcedOffline=*/true));
    EXPECT_FALSE(Nubrisk::SDK::NubriskSDK::IsInternetConnected());
    // Swapping the services changes the answer at once, so the connection state must be read anew
    // and not remembered.
    DeviceServices::Use(std::make_unique<NullDeviceServices>());
    EXPECT_TRUE(Nubrisk::SDK::NubriskSDK::IsInternetConnected());
}

}  // namespace
