// The admin commands' checks of their input files, and the token and store settings of `serve`.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "backend/Admin.h"
#include "backend/Records.h"
#include "backend/Server.h"
#include "tests/backend/TestStores.h"

namespace backend::testing {
namespace {

// GoogleTest builds a new fixture for each test, so each one gets its own TestStore and file list.
// The admin functions take paths, which is why Write turns text into a temporary file first.
class AdminTest : public ::testing::Test {
protected:
    std::string Write(const std::string& content) {
        auto path = std::filesystem::temp_directory_path() / ("zp-admin-" + NewUserId());
        // Binary mode keeps \r\n as written, which the token test needs. The stream is a
        // temporary, closed at the end of this statement, so the file is complete before its path
        // is handed out.
        std::ofstream(path, std::ios::binary) << content;
        files_.push_back(path);
        return path.string();
    }
    ~AdminTest() override {
        for (auto& f : files_) std::filesystem::remove(f);
        // The environment belongs to the whole process: a token left set here would reach the
        // tests that run next.
        unsetenv("ZOMBIE_BACKEND_TOKEN");
    }
    TestStore store{StoreKind::SQLITE};
    std::vector<std::filesystem::path> files_;
};

TEST_F(AdminTest, PublishRefusesFilesTheAppCouldNotUseOrThatWouldEscapeItsAddress) {
    struct Case {
        std::string file;
        std::string says;
    };
    for (const Case& c : std::vector<Case>{
             {"{", "not JSON"},
             {R"({"levelsData":[]})", "cfgId is missing"},
             {R"({"cfgId":"../../etc/passwd"})", "cfgId may hold only"},
             {R"({"cfgId":"a/b"})", "cfgId may hold only"},
             {R"({"cfgId":"ok","levelsData":"A_1"})", "levelsData must be a non-empty array"},
             {R"({"cfgId":"ok","levelsData":["A_1",2]})",
              "levelsData must be a non-empty array of level names"},
             {R"({"cfgId":"ok","levelsData":[]})", "levelsData must be a non-empty array"},
             {R"({"cfgId":"ok","levelsData":[""]})", "levelsData must be a non-empty array"},
             {R"({"cfgId":"ok"})", "levelsData must be a non-empty array"},
             {R"({"cfgId":"ok","levelData":["A_1"]})", "no member \"levelData\""},
             {R"({"cfgId":"ok","levelsData":["A_1"],"pushNotificationMinLevel":"15"})",
              "pushNotificationMinLevel must be an integer"},
             {R"({"cfgId":"ok","levelsData":["A_1"],"adsFrequencyDef":{"Interstitial":"90"}})",
              "Interstitial must be an integer"},
             {R"({"cfgId":"ok","levelsData":["A_1"],"adsFrequencyDef":{"Interstitiel":90}})",
              "adsFrequencyDef has no member \"Interstitiel\""},
         }) {
        // EXPECT_THROW could not look at the message, hence the catch; says is a fragment of it,
        // so the rest of the wording may change. An exception of an unrelated type escapes and
        // fails the test too.
        try {
            PublishConfigFile(*store, Write(c.file), std::nullopt, std::nullopt, std::nullopt);
            ADD_FAILURE() << "published " << c.file;
        } catch (const BadRequest& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.file << ": " << e.what();
        }
    }
    EXPECT_THROW(
        PublishConfigFile(*store, Write(R"({"cfgId":"ok","levelsData":["A_1"]})"), std::nullopt, 50, 40),
        std::runtime_error);
    EXPECT_THROW(PublishConfigFile(*store, "/nonexistent/cfg.json", std::nullopt, std::nullopt, std::nullopt),
                 std::runtime_error);
    // After all those refusals nothing may have been stored: a refused file must leave no
    // configuration behind.
    EXPECT_FALSE(store->ConfigFor("any", 1));

    // A configuration without the optional members is the app's defaults; it is served as compact JSON.
    PublishConfigFile(*store, Write("{\n  \"cfgId\": \"plain\",\n  \"levelsData\": [\"A_1\"]\n}\n"),
                      std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(store->ConfigBody("plain"), R"({"cfgId":"plain","levelsData":["A_1"]})");
}

// scripts/play publishes the shipped default configuration from its commented source.
TEST_F(AdminTest, TheShippedDefaultConfigurationPublishes) {
    std::string source = std::string(ZP_SOURCE_DIR_PATH) + "/assets/source/config.json";
    std::string cfgId = PublishConfigFile(*store, source, std::nullopt, std::nullopt, std::nullopt);
    auto body = store->ConfigBody(cfgId);
    ASSERT_TRUE(body);
    // The stored body must have lost the source's comments. A string value holding two slashes
    // would fail this check as well.
    EXPECT_EQ(body->find("//"), std::string::npos);
    // The pattern runs from the key into the first name without a space, so it pins the compact
    // form and which level comes first.
    EXPECT_NE(body->find(R"("levelsData":["RidgeGlide_1")"), std::string::npos) << *body;
}

TEST_F(AdminTest, CampaignFilesNeedASafeIdAndARealPng) {
    EXPECT_THROW(AddCampaignFiles(*store, Write(R"({"name":"x"})"), std::nullopt), BadRequest);
    EXPECT_THROW(AddCampaignFiles(*store, Write(R"({"campaignId":"a b"})"), std::nullopt), BadRequest);
    // Write gives the file no extension, so the image has to be judged by its bytes; GIF89a is the
    // start of a GIF. The JSON is valid, yet its campaign must not be stored either.
    EXPECT_THROW(AddCampaignFiles(*store, Write(R"({"campaignId":"ok"})"), Write("GIF89a")),
                 std::runtime_error);
    EXPECT_TRUE(store->Campaigns().empty());
}

TEST_F(AdminTest, TokenComesFromTheFileTheEnvironmentOrTheShippedDefault) {
    unsetenv("ZOMBIE_BACKEND_TOKEN");
    EXPECT_EQ(ReadToken(std::nullopt), DEFAULT_TOKEN);
    setenv("ZOMBIE_BACKEND_TOKEN", "from-env", 1);
    EXPECT_EQ(ReadToken(std::nullopt), "from-env");
    // The file wins although the variable still holds from-env, and just its first line counts,
    // without the \r.
    EXPECT_EQ(ReadToken(Write("from-file\r\nsecond line\n")), "from-file");
    // A blank first line is an error and does not fall back to the variable.
    EXPECT_THROW(ReadToken(Write("\n")), std::runtime_error);
    setenv("ZOMBIE_BACKEND_TOKEN", "", 1);
    EXPECT_THROW(ReadToken(std::nullopt), std::runtime_error);
}

TEST_F(AdminTest, StoreDescriptionsHidePasswords) {
    EXPECT_EQ(DescribeStore("/data/backend.sqlite"), "/data/backend.sqlite");
    // The password is masked in both places these URIs carry it, after the user's name and in the
    // query; the other parts stay, and a URI without a password is unchanged.
    EXPECT_EQ(DescribeStore("postgresql://zp:s3cret@db:5432/zp"), "postgresql://zp:***@db:5432/zp");
    EXPECT_EQ(DescribeStore("postgresql://db/zp?user=zp&password=s3cret"),
              "postgresql://db/zp?user=zp&password=***");
    EXPECT_EQ(DescribeStore("postgres://zp@db/zp"), "postgres://zp@db/zp");
}

}  // namespace
}  // namespace backend::testing
