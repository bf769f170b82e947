// Remote configuration (lookup, download, proxy, offline copy, shipped default) and the version check.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "FakeBackend.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "sdk/NewVersionChecker.h"
#include "sdk/OfflineData.h"
#include "sdk/RemoteConfig.h"
#include "sdk/SaveString.h"
#include "sdk/UtilsSerialization.h"

using namespace engine;
using Nubrisk::GameConfig;
using Nubrisk::OfflineData;
using Nubrisk::SDK::NewVersionChecker;
using Nubrisk::SDK::RemoteConfig;
using Nubrisk::SDK::SaveString;
namespace Utils = Nubrisk::Utils;

namespace {

// The smallest configuration a download is accepted with: levelsData holds one name that is not
// blank. The tests of unusable downloads below show that a missing list, an empty one or a blank
// name in it is refused.
constexpr const char* REMOTE_A =
    R"({"cfgId":"remoteA","pushNotificationMinLevel":3,"levelsData":["SpitChain_1"]})";

// Each test sets the fake backend's answers, runs a load as a routine and compares the cfgIds that
// reached the callback. It then checks what the load left behind: the flags of RemoteConfig, the
// copy in "save.bin" and the address stored under CONFIG_URL. Copy and address belong together,
// since a later lookup that gives the stored address skips the download.
class RemoteConfigTest : public SdkServiceTest {
protected:
    void SetUp() override {
        SdkServiceTest::SetUp();
        // The lookup sends build number 42, so a stored "42" means this build has started before.
        // Tests store "41" to get the first start of a new build, where a failed lookup gives the
        // shipped default instead of the copy.
        OfflineData::SetString(SaveString::BUILD_NUMBER, "42");  // not the first start of this build
        backend.Answer("/configs/a.json", 200, REMOTE_A);
    }
    std::string ConfigAddress(const char* file = "a.json") {
        return backend.Url(std::string("/configs/") + file);
    }
    // The lookup does not return the configuration itself, only its address in "message". Building
    // the answer with dump() keeps it valid JSON whatever characters the address holds.
    void AnswerLookup(const std::string& address) {
        backend.Answer("/rc/config", 200, nlohmann::json{{"message", address}}.dump());
    }
    // Writes a copy as an earlier run would have left it, with the address it came from. A failing
    // ASSERT in here ends only this helper, not the test that called it.
    void StoreOfflineCopy(const std::string& cfgId, const std::string& fromUrl) {
        GameConfig copy;
        copy.cfgId = cfgId;
        ASSERT_TRUE(Utils::SaveFile(copy, "save.bin"));
        OfflineData::SetString(SaveString::CONFIG_URL, fromUrl);
    }
    // Runs a load to its end; the cfgIds handed to the callback, in order.
    std::vector<std::string> Run(Routine routine) {
        std::vector<std::string> got;
        bool ended = false;
        // The lambda captures nothing and takes the routine and the flag as parameters, because
        // parameters live in the coroutine's frame while captures would die with the temporary
        // lambda at the end of this statement.
        Routines::Get().Start([](Routine inner, bool* done) -> Routine {
            co_await std::move(inner);
            *done = true;
        }(std::move(routine), &ended));
        EXPECT_TRUE(RunUntil([&] { return ended; }));
        // This is everything collected since the last clear, not just the result of this run, so a
        // test that runs a second load clears configs first.
        return configs;
    }
    std::vector<std::string> Load() {
        return Run(RemoteConfig::Instance()->StartLoadingConfig(gameInfo, Collect()));
    }
    // Adds one entry per call, so comparing with a list of one id also proves that the callback
    // ran exactly once.
    RemoteConfig::ConfigCallback Collect() {
        return [this](const GameConfig& config) { configs.push_back(config.cfgId); };
    }
    std::string SavedCfgId() { return Utils::LoadFile<GameConfig>("save.bin").cfgId; }
    // The "<absent>" default tells a key that was never stored from one stored as an empty string,
    // which is what the shipped default leaves.
    std::string ConfigUrl() { return OfflineData::GetString(SaveString::CONFIG_URL, "<absent>"); }

    std::vector<std::string> configs;
};

TEST_F(RemoteConfigTest, LookupThenDownloadStoresTheCopyAndItsAddress) {
    AnswerLookup(ConfigAddress());
    EXPECT_EQ(Load(), std::vector<std::string>{"remoteA"});
    EXPECT_TRUE(RemoteConfig::Instance()->isOnlineConfigLoaded);
    EXPECT_FALSE(RemoteConfig::Instance()->isRequestingConfig);
    EXPECT_EQ(SavedCfgId(), "remoteA");
    // Read back from the file to show that the levels were stored too, not only the id. The
    // comparison also fails when the optional list is not set.
    EXPECT_EQ(Utils::LoadFile<GameConfig>("save.bin").levelsData, std::vector<std::string>{"SpitChain_1"});
    EXPECT_EQ(ConfigUrl(), ConfigAddress());

    const auto lookup = backend.Received("/rc/config");
    ASSERT_EQ(lookup.size(), 1u);
    EXPECT_EQ(lookup[0].token, FakeBackend::TOKEN);
    // Compared as text, so the order of the members counts, and so does the build number being
    // sent as a number although it is stored as the string "42".
    EXPECT_EQ(lookup[0].body,
              R"({"bundleId":"com.nubrisk.zombieparty","nbUid":"","platform":"Android","buildNumber":42})");
    const auto file = backend.Received("/configs/a.json");
    ASSERT_EQ(file.size(), 1u);
    EXPECT_EQ(file[0].method, "GET");
    EXPECT_EQ(file[0].token, "<none>");  // a plain GET
    EXPECT_EQ(backend.Count("/game/proxy"), 0u);

    // Once settled, a check when connectivity returns does nothing.
    configs.clear();
    // isOnlineConfigLoaded is true by now, so the check ends without calling back, and the lookup
    // count below stays at 1.
    EXPECT_TRUE(Run(RemoteConfig::Instance()->StartCheckingNewConfig(gameInfo, Collect())).empty());
    EXPECT_EQ(backend.Count("/rc/config"), 1u);
}

TEST_F(RemoteConfigTest, SameAddressAsStoredHandsOverTheCopyWithoutDownloading) {
    StoreOfflineCopy("offlineCopy", ConfigAddress());
    // With a failed lookup this build number would lead to the shipped default. A matching address
    // takes precedence over it, so the copy is still the one handed over.
    OfflineData::SetString(SaveString::BUILD_NUMBER, "41");  // even on the first start of a new build
    AnswerLookup(ConfigAddress());
    EXPECT_EQ(Load(), std::vector<std::string>{"offlineCopy"});
    EXPECT_EQ(backend.Count("/configs/a.json"), 0u);
    EXPECT_TRUE(RemoteConfig::Instance()->isOnlineConfigLoaded);
}

TEST_F(RemoteConfigTest, AnAddressWithoutHttpGivesTheShippedDefault) {
    StoreOfflineCopy("offlineCopy", "http://old/");
    AnswerLookup("configs/a.json");
    EXPECT_EQ(Load(), std::vector<std::string>{"localConfig"});
    // An answer without a usable address still settles the matter for this run, unlike a failed
    // lookup, which leaves the flag false.
    EXPECT_TRUE(RemoteConfig::Instance()->isOnlineConfigLoaded);
    EXPECT_EQ(SavedCfgId(), "localConfig");
    EXPECT_EQ(ConfigUrl(), "");
}

TEST_F(RemoteConfigTest, FailedDownloadRetriesThroughTheProxy) {
    // The direct address is refused; the proxy serves the same file.
    const std::string address = ConfigAddress("gone.json") + "?v=2&x=1";
    // Nothing is set up for gone.json, so the direct download gets a 404. The two query parameters
    // are there so that a link reaching the proxy cut short would fail the comparison below.
    AnswerLookup(address);
    backend.Answer("/game/proxy", 200, REMOTE_A);
    LogCapture log;
    EXPECT_EQ(Load(), std::vector<std::string>{"remoteA"});
    // The failed direct attempt is logged even though the load as a whole succeeds.
    EXPECT_TRUE(log.Contains("Error: HTTP/1.1 404"));
    const auto proxied = backend.Received("/game/proxy");
    ASSERT_EQ(proxied.size(), 1u);
    EXPECT_EQ(proxied[0].link, address);  // the whole address, its own query included
    // The next lookup will name the direct address again. Storing the proxy's would never match it
    // and would cost a download on each start.
    EXPECT_EQ(ConfigUrl(), address);      // the direct address, not the proxy's
    EXPECT_EQ(SavedCfgId(), "remoteA");
    EXPECT_TRUE(RemoteConfig::Instance()->isOnlineConfigLoaded);
}

TEST_F(RemoteConfigTest, BothDownloadsFailingKeepTheCopyAndAllowARetry) {
    StoreOfflineCopy("offlineCopy", "http://old/");
    AnswerLookup(ConfigAddress("gone.json"));
    backend.Answer("/game/proxy", 502, "refused");
    LogCapture log;
    EXPECT_EQ(Load(), std::vector<std::string>{"offlineCopy"});
    EXPECT_TRUE(log.Contains("[ProxyRetry-RemoteConfig]"));
    EXPECT_FALSE(RemoteConfig::Instance()->isOnlineConfigLoaded);
    // The copy was not replaced, so its address must not change either. Storing the new one would
    // make the next lookup match and keep the old copy in use.
    EXPECT_EQ(ConfigUrl(), "http://old/");

    // Connectivity returns and the backend is fixed: the check loads it now.
    backend.Answer("/configs/gone.json", 200, REMOTE_A);
    configs.clear();
    // The flag is still false after the failed load, so this time the check goes through the
    // lookup and the download. After a settled load the same call does nothing.
    EXPECT_EQ(Run(RemoteConfig::Instance()->StartCheckingNewConfig(gameInfo, Collect())),
              std::vector<std::string>{"remoteA"});
    EXPECT_TRUE(RemoteConfig::Instance()->isOnlineConfigLoaded);
}

TEST_F(RemoteConfigTest, AnUnusableDownloadIsLoggedAndTheCopyUsed) {
    struct Case {
        const char* body;
        const char* logged;
    };
    // The first two bodies cannot be read as a configuration: a number where cfgId needs text, and
    // a page that is not JSON. The other three parse, but lack a usable list: none at all, an
    // empty one, and one where a blank name follows a good one, which spoils the whole list.
    const Case cases[] = {
        {R"({"cfgId": 7})", "Downloaded configuration unreadable"},
        {"<html>portal</html>", "Downloaded configuration unreadable"},
        {R"({"error":"rate limited"})", "Downloaded configuration has no levelsData"},
        {R"({"cfgId":"empty","levelsData":[]})", "Downloaded configuration has no levelsData"},
        {R"({"cfgId":"blank","levelsData":["A_1",""]})", "Downloaded configuration has no levelsData"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        configs.clear();
        StoreOfflineCopy("offlineCopy", "http://old/");
        AnswerLookup(ConfigAddress("bad.json"));
        backend.Answer("/configs/bad.json", 200, c.body);
        // The cases share one RemoteConfig, so a flag set by an earlier case could otherwise carry
        // over into the check below.
        RemoteConfig::Instance()->isOnlineConfigLoaded = false;
        LogCapture log;
        EXPECT_EQ(Load(), std::vector<std::string>{"offlineCopy"});
        EXPECT_TRUE(log.Contains(c.logged));
        EXPECT_FALSE(RemoteConfig::Instance()->isOnlineConfigLoaded);
        EXPECT_EQ(ConfigUrl(), "http://old/");
        // The body is checked before anything is written, so a bad download never overwrites a
        // good copy.
        EXPECT_EQ(SavedCfgId(), "offlineCopy");
    }
}

// Members this build does not know (a later one's) are ignored, never a reason to refuse the file.
TEST_F(RemoteConfigTest, UnknownMembersOfADownloadAreIgnored) {
    AnswerLookup(ConfigAddress("later.json"));
    // The list of levels has to be there as well. Without it the file would be refused for that
    // reason and the test would say nothing about "newThing".
    backend.Answer("/configs/later.json", 200,
                   R"({"cfgId":"later","levelsData":["SpitChain_1"],"newThing":{}})");
    EXPECT_EQ(Load(), std::vector<std::string>{"later"});
    EXPECT_EQ(SavedCfgId(), "later");
}

// Runs each way a lookup can fail twice, once on a known build and once on a new one. The cause
// only changes the log line; what is handed over depends on the build alone.
TEST_F(RemoteConfigTest, FailedLookupsFallBackToTheCopyOrOnANewBuildTheDefault) {
    RefusingPort refusing;
    struct Case {
        int status;
        const char* body;
        double delay;
        bool refused;
        const char* logged;
    };
    // Covers error statuses, a 200 with an unreadable body, an answer that comes too late and a
    // refused connection. The last two expect just "Error: ", with no HTTP status line, because no
    // answer arrived in time.
    const Case cases[] = {
        {500, "boom", 0, false, "Error: HTTP/1.1 500"},
        {404, "no route", 0, false, "Error: HTTP/1.1 404"},
        {401, "bad token", 0, false, "Error: HTTP/1.1 401"},
        {403, "bad token", 0, false, "Error: HTTP/1.1 403"},
        {200, "{not json", 0, false, "Configuration lookup answer unreadable"},
        {200, R"({"message": 5})", 0, false, "Configuration lookup answer unreadable"},
        {200, R"({"message":"http://x/"})", 1.0, false, "Error: "},  // past the time-out
        {200, "", 0, true, "Error: "},
    };
    // Short enough that the case delayed by 1.0 s runs into the time-out, while the undelayed ones
    // have time to answer.
    Utils::SetRequestTimeout(0.3);
    for (const bool newBuild : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.body) + (newBuild ? " (new build)" : ""));
            World::Reset();
            DeviceServices::Use(std::make_unique<NullDeviceServices>());
            configs.clear();
            StoreOfflineCopy("offlineCopy", "http://old/");
            // "41" differs from the running build 42 and counts as a new build; "42" is the same
            // build, so the copy stays valid.
            OfflineData::SetString(SaveString::BUILD_NUMBER, newBuild ? "41" : "42");
            backend.Answer("/rc/config", c.status, c.body);
            backend.Delay("/rc/config", c.delay);
            Nubrisk::GameInfo info = gameInfo;
            // Changes a local copy of the game info, so the following cases reach the fake backend
            // again. The address is held in Base64 there, hence the encoding.
            if (c.refused) info.apiURL = Utils::EncodeBase64(refusing.Url("/"));
            LogCapture log;
            EXPECT_EQ(Run(RemoteConfig::Instance()->StartLoadingConfig(info, Collect())),
                      std::vector<std::string>{newBuild ? "localConfig" : "offlineCopy"});
            EXPECT_TRUE(log.Contains(c.logged));
            EXPECT_FALSE(RemoteConfig::Instance()->isOnlineConfigLoaded);
            // On a new build the default also replaces the older copy on disk; on a known build
            // the file is left as it was.
            EXPECT_EQ(SavedCfgId(), newBuild ? "localConfig" : "offlineCopy");
        }
    }
}

TEST_F(RemoteConfigTest, DamagedCopyIsLoggedAndReplacedByTheDefault) {
    // An output stream does not create missing folders, and nothing has been saved yet in this
    // test.
    std::filesystem::create_directories(dataDir);
    for (const std::string& damage : {std::string("not a stream"), std::string()}) {
        SCOPED_TRACE(damage.size());
        configs.clear();
        // The temporary stream truncates the file and closes it at the end of the statement, so
        // the load sees just these bytes. In the second round this wipes the default that the
        // first round saved.
        std::ofstream(dataDir / "save.bin", std::ios::binary) << damage;
        LogCapture log;
        // False asks for the copy when there is one, so the default arrives here only because the
        // file cannot be read.
        EXPECT_EQ(Run(RemoteConfig::Instance()->LoadOfflineConfig(Collect(), false)),
                  std::vector<std::string>{"localConfig"});
        EXPECT_TRUE(log.Contains("Offline configuration damaged"));
        EXPECT_EQ(SavedCfgId(), "localConfig");  // replaced whole
        EXPECT_EQ(ConfigUrl(), "");
    }
}

TEST_F(RemoteConfigTest, ShippedDefaultStartsWithTheFallbackLevel) {
    StoreOfflineCopy("offlineCopy", "http://old/");
    EXPECT_EQ(Run(RemoteConfig::Instance()->LoadOfflineConfig(Collect(), true)),
              std::vector<std::string>{"localConfig"});  // forced, although a copy exists
    const GameConfig shipped = Utils::LoadFile<GameConfig>("save.bin");
    ASSERT_TRUE(shipped.levelsData);
    EXPECT_EQ(shipped.levelsData->front(), "RidgeGlide_1");
    // The shipped binary is the readable source's list, in its order (a stale data.bin would differ).
    std::ifstream source(std::filesystem::path(ZP_SOURCE_DIR_PATH) / "assets/source/config.json");
    // Standard JSON has no comments, so the parser must be told to skip those in the source. The
    // argument before it makes a syntax error throw, which fails the test.
    const auto readable = nlohmann::json::parse(source, nullptr, true, /*ignore_comments=*/true);
    EXPECT_EQ(*shipped.levelsData, readable.at("levelsData").get<std::vector<std::string>>());
    // The comparison above would still hold if both lists were cut down together; this lower limit
    // catches that.
    EXPECT_GE(shipped.levelsData->size(), 25u);
    EXPECT_TRUE(shipped.adsFrequencyDef);
    EXPECT_EQ(ConfigUrl(), "");
}

TEST_F(RemoteConfigTest, SecondLoadWhileOneRunsEndsAtOnce) {
    AnswerLookup(ConfigAddress());
    // Keeps the first lookup unanswered long enough for the second load to start while it runs.
    backend.Delay("/rc/config", 0.2);
    RemoteConfig* config = RemoteConfig::Instance();
    Routines::Get().Start(config->StartLoadingConfig(gameInfo, Collect()));
    // The started routine gets a frame to reach its request, so that the flag checked next is set
    // before the second load begins.
    Frames(1);
    ASSERT_TRUE(config->isRequestingConfig);
    std::vector<std::string> second;
    bool secondEnded = false;
    Routines::Get().Start(
        [](RemoteConfig* rc, Nubrisk::GameInfo gi, std::vector<std::string>* out, bool* done) -> Routine {
            co_await rc->StartLoadingConfig(gi, [out](const GameConfig& c) { out->push_back(c.cfgId); });
            *done = true;
        }(config, gameInfo, &second, &secondEnded));
    // Waits for both loads: the second ends early, but the first must finish too before its result
    // and the lookup count mean anything.
    EXPECT_TRUE(RunUntil([&] { return secondEnded && !config->isRequestingConfig; }));
    EXPECT_TRUE(second.empty());
    EXPECT_EQ(configs, std::vector<std::string>{"remoteA"});
    EXPECT_EQ(backend.Count("/rc/config"), 1u);
}

class VersionCheckTest : public SdkServiceTest {
protected:
    NewVersionChecker* MakeChecker() {
        World::Get().scenes().CreateScene("Boot");
        return Entity::Create("NewVersionChecker")->AddComponent<NewVersionChecker>();
    }
    // Steps frames until the check is over. When the checker has nothing left to ask, IsChecking
    // is false from the start and this returns without a request.
    void Check(NewVersionChecker* checker) {
        checker->StartCheckingNewVersion(gameInfo);
        EXPECT_TRUE(RunUntil([&] { return !checker->IsChecking(); }));
    }
};

TEST_F(VersionCheckTest, NewerStoreBuildIsRememberedUntilReset) {
    struct Case {
        int status;
        const char* body;
        double delay;
        bool newer;
        bool checked;
    };
    // The running build is 42. 43 is newer, 42 and 7 are not, and 7 shows that numbers are
    // compared, since as text "7" would sort after "42". "43x" must be refused whole, not read as
    // 43. An error status makes even a good body unusable. `checked` is true for each usable
    // number, newer or not.
    const Case cases[] = {
        {200, R"({"message":"43"})", 0, true, true},   {200, R"({"message":"42"})", 0, false, true},
        {200, R"({"message":"7"})", 0, false, true},   {200, R"({"message":"abc"})", 0, false, false},
        {200, R"({"message":""})", 0, false, false},   {200, R"({"message":"43x"})", 0, false, false},
        {200, "{not json", 0, false, false},           {500, R"({"message":"43"})", 0, false, false},
        {403, R"({"message":"43"})", 0, false, false}, {200, R"({"message":"43"})", 1.0, false, false},
    };
    Utils::SetRequestTimeout(0.3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // A usable answer ends the checks of a run, so each case needs a new world and a new
        // checker to ask again.
        World::Reset();
        DeviceServices::Use(std::make_unique<NullDeviceServices>());
        backend.Answer("/rc/build", c.status, c.body);
        backend.Delay("/rc/build", c.delay);
        NewVersionChecker* checker = MakeChecker();
        int found = 0;
        checker->onNewVersionFound = [&] { ++found; };
        Check(checker);
        EXPECT_EQ(checker->HasNewVersionOnStore(), c.newer);
        EXPECT_EQ(checker->IsNewVersionChecked(), c.checked);
        // The callback runs once for a newer build and not at all for an older, equal or unusable
        // one.
        EXPECT_EQ(found, c.newer ? 1 : 0);
        checker->ResetChecker();
        EXPECT_FALSE(checker->HasNewVersionOnStore());
    }
    const auto got = backend.Received("/rc/build");
    ASSERT_FALSE(got.empty());
    // The platform is in lower case here, while the configuration lookup sends "Android"; each
    // request has its own spelling.
    EXPECT_EQ(got[0].body, R"({"bundleId":"com.nubrisk.zombieparty","platform":"android"})");
    EXPECT_EQ(got[0].token, FakeBackend::TOKEN);
}

TEST_F(VersionCheckTest, AUsableAnswerEndsTheChecksOfTheRun) {
    backend.Answer("/rc/build", 200, R"({"message":"abc"})");
    NewVersionChecker* checker = MakeChecker();
    Check(checker);
    EXPECT_FALSE(checker->IsNewVersionChecked());
    backend.Answer("/rc/build", 200, R"({"message":"44"})");
    Check(checker);  // tried again: the first answer was no number
    EXPECT_TRUE(checker->HasNewVersionOnStore());
    // The second answer was usable, so this call sends nothing and the count stays at 2.
    Check(checker);
    EXPECT_EQ(backend.Count("/rc/build"), 2u);
}

}  // namespace
