// The real server on a loopback port, on each store, driven over HTTP the way the app drives it.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "backend/Admin.h"
#include "backend/Server.h"
#include "tests/backend/TestStores.h"

namespace backend::testing {
namespace {

using Json = nlohmann::json;
// Post() sends this token unless a test passes another one or nullptr.
const char* const TOKEN = "test-token-1";

// Starts a fresh server and store for each test and each store kind. The server runs on thread_
// while the test body talks to it through client_ and also looks straight into the store.
class HttpTest : public ::testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override {
        ServerSettings settings;
        settings.port = 0;
        settings.token = TOKEN;
        settings.limits.handlerThreads = 16;
        server_ = std::make_unique<Server>(*store, settings);
        // Port 0 lets the system choose, so the client can be built only after Bind() has settled
        // the real port.
        server_->Bind();
        thread_ = std::thread([this] { server_->Run(); });
        client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->port());
        // A request that hangs fails after 5 s instead of blocking the suite.
        client_->set_read_timeout(5, 0);
    }
    void TearDown() override {
        // join() waits for Run() to return, so Stop() has to come first.
        server_->Stop();
        thread_.join();
    }

    // A null token leaves the header out altogether, which the server answers differently from a
    // wrong one (401 against 403).
    httplib::Result Post(const std::string& path, const std::string& body, const char* token = TOKEN) {
        httplib::Headers headers;
        if (token) headers.emplace("Nubrisk-Token", token);
        return client_->Post(path, headers, body, "application/json");
    }
    // POST that must answer 200 with JSON.
    Json PostOk(const std::string& path, const Json& body) {
        auto res = Post(path, body.dump());
        // EXPECT and not ASSERT: GoogleTest's ASSERT macros return without a value and do not
        // compile in a function that returns one. Hence the explicit return of a null Json when
        // there is no answer.
        EXPECT_TRUE(res);
        if (!res) return {};
        EXPECT_EQ(res->status, 200) << path << ": " << res->body;
        return Json::parse(res->body);
    }
    httplib::Result Get(const std::string& pathAndQuery) { return client_->Get(pathAndQuery); }
    // Ends with a slash, so tests append paths without a leading one.
    std::string Base() const { return server_->publicUrl(); }

    std::string WriteFile(const std::string& name, const std::string& content) {
        // The NewUserId() prefix keeps equal names such as farm.json from different tests apart in
        // the shared temporary directory.
        auto path = std::filesystem::temp_directory_path() / (NewUserId() + "-" + name);
        // The stream is a temporary, closed at the end of this statement, so the content is on
        // file before the path is handed out. Binary mode keeps image bytes as they are.
        std::ofstream(path, std::ios::binary) << content;
        files_.push_back(path);
        return path.string();
    }
    // Runs after TearDown(), when the server no longer runs.
    ~HttpTest() override {
        for (auto& f : files_) std::filesystem::remove(f);
    }

    // Declared before server_, so the server is destroyed first and the store it was built on
    // after it.
    TestStore store{GetParam()};
    std::unique_ptr<Server> server_;
    std::thread thread_;
    std::unique_ptr<httplib::Client> client_;
    std::vector<std::filesystem::path> files_;
};

// Every byte but the unreserved ones as %XX, the way a URL encoder on the app's side writes it.
std::string PercentEncode(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~')
            out += static_cast<char>(c);
        else
            out += fmt::format("%{:02X}", c);
    }
    return out;
}

// Only the device id varies between calls, so a different user id in the answer can come from
// nothing else.
Json Authen(const std::string& deviceId) {
    return {{"advertisingId", "ad"},
            {"developerDeviceId", deviceId},
            {"bundleId", "com.zp.game"},
            {"platform", "Android"},
            {"country", "VN"},
            {"device", "Pixel"},
            {"osVersion", "14"},
            {"nbUid", ""},
            {"socialId", ""}};
}

// Builds a delivery whose events differ in name and time only: Delivery("user-2", 2, 5000) holds
// event_0 at 5000 and event_1 at 5001. Tests damage single members of the result to get bad input.
Json Delivery(const std::string& nbUid, int events, int64_t firstTime = 1000) {
    Json message = {{"bundleId", "com.zp.game"},
                    {"country", "VN"},
                    {"device", "Pixel"},
                    {"platform", "Android"},
                    {"nbUid", nbUid},
                    {"osVersion", "14"},
                    {"nbSdkVersion", "0.1.4"},
                    {"subMessages", Json::array()}};
    for (int i = 0; i < events; ++i) {
        message["subMessages"].push_back({{"eventName", "event_" + std::to_string(i)},
                                          {"value", ""},
                                          {"timeInMs", firstTime + i},
                                          {"id", "session"},
                                          {"cfgId", "localConfig"},
                                          {"appVersion", "1.2-42"}});
    }
    return message;
}

TEST_P(HttpTest, UserIdIsOneMemberAndKeptPerDevice) {
    auto res = Post("/player/auth", Authen("device-1").dump());
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    Json answer = Json::parse(res->body);
    ASSERT_EQ(answer.size(), 1u);  // the app splits the body at ':': no second member
    std::string nbUid = answer.at("nbuid");
    EXPECT_FALSE(nbUid.empty());
    EXPECT_EQ(PostOk("/player/auth", Authen("device-1"))["nbuid"], nbUid);
    EXPECT_NE(PostOk("/player/auth", Authen("device-2"))["nbuid"], nbUid);
    // Three requests from two devices leave two users: the repeated one added none.
    EXPECT_EQ(store->Users().size(), 2u);
}

TEST_P(HttpTest, ConfigurationLookupDownloadAndProxy) {
    // Build 42 lies inside the range 40 to 50 published below; the same lookup is used before and
    // after publishing.
    Json lookup = {{"bundleId", "com.zp.game"}, {"nbUid", "u"}, {"platform", "Android"}, {"buildNumber", 42}};
    // Nothing published: an answer without an address sends the app to its shipped default.
    EXPECT_EQ(PostOk("/rc/config", lookup)["message"], "");

    std::string file =
        WriteFile("cfg.json", R"({"cfgId":"cfg-7","levelsData":["A_1","B_2"],"debugCode":"x"})");
    // The returned id is the cfgId inside the file, not the file's name, and the download address
    // is made from it.
    EXPECT_EQ(PublishConfigFile(*store, file, "com.zp.game", 40, 50), "cfg-7");
    Json answer = PostOk("/rc/config", lookup);
    EXPECT_EQ(answer["status"], 200);
    std::string url = answer["message"];
    EXPECT_EQ(url, Base() + "configs/cfg-7.json");
    // One past the upper end of the published range, so the answer is again the one for nothing
    // published.
    lookup["buildNumber"] = 51;
    EXPECT_EQ(PostOk("/rc/config", lookup)["message"], "");

    auto direct = Get("/configs/cfg-7.json");  // no token: the app downloads it without headers
    ASSERT_TRUE(direct);
    EXPECT_EQ(direct->status, 200);
    Json config = Json::parse(direct->body);
    EXPECT_EQ(config["levelsData"], Json({"A_1", "B_2"}));

    // The proxy takes the address as the app appends it (raw) and percent-encoded.
    for (const std::string& link : std::vector<std::string>{url, PercentEncode(url)}) {
        auto proxied = Get("/game/proxy?link=" + link);
        ASSERT_TRUE(proxied);
        EXPECT_EQ(proxied->status, 200) << link;
        // The proxy must hand on the very bytes of the direct download, not merely equal JSON.
        EXPECT_EQ(proxied->body, direct->body) << link;
    }

    struct Case {
        std::string query;
        int status;
    };
    // 403 is for links outside this server's own configuration addresses, 404 for a proper address
    // with an unknown name, 400 for an absent or empty link. One case begins with a published
    // address and goes on after ".json", so comparing only the start of the link would not be
    // enough. Another hides its parent directory steps behind %2F.
    for (const Case& c : std::vector<Case>{
             {"/game/proxy?link=http://example.com/configs/cfg-7.json", 403},
             {"/game/proxy?link=http://169.254.169.254/latest/meta-data", 403},
             {"/game/proxy?link=" + Base() + "promo/images/x.png", 403},
             {"/game/proxy?link=" + Base() + "configs/..%2F..%2Fetc%2Fpasswd.json", 403},
             {"/game/proxy?link=" + Base() + "configs/cfg-7.json.evil.com/x.json", 403},
             {"/game/proxy?link=file:///etc/passwd", 403},
             {"/game/proxy?link=" + Base() + "configs/unknown.json", 404},
             {"/game/proxy?link=", 400},
             {"/game/proxy", 400},
             {"/configs/unknown.json", 404},
         }) {
        auto res = Get(c.query);
        ASSERT_TRUE(res) << c.query;
        EXPECT_EQ(res->status, c.status) << c.query;
        // The JSON body repeats the HTTP status, also for refusals.
        EXPECT_EQ(Json::parse(res->body)["status"], c.status) << c.query;
    }
}

TEST_P(HttpTest, NewestBuildIsDecimalText) {
    Json version = {{"bundleId", "com.zp.game"}, {"platform", "android"}};
    EXPECT_EQ(PostOk("/rc/build", version)["message"], "");
    store->SetNewestBuild(43);
    // The build is stored as a number but must arrive as a JSON string; comparing with 43 instead
    // of "43" would fail.
    EXPECT_EQ(PostOk("/rc/build", version)["message"], "43");
}

TEST_P(HttpTest, EventBatchesAreStoredUnderTheDeliveryUserId) {
    Json first = PostOk("/tracking/events", Delivery("user-1", 5));
    Json second = PostOk("/tracking/events", Delivery("user-2", 2, 5000));
    EXPECT_NE(first["batch"], second["batch"]);

    std::ostringstream out;
    // Prints one JSON object per line, so the 5 and 2 events of the deliveries make 7 rows, the
    // second user's last.
    PrintEvents(*store, out);
    std::istringstream lines(out.str());
    std::vector<std::string> rows;
    for (std::string line; std::getline(lines, line);) rows.push_back(line);
    ASSERT_EQ(rows.size(), 7u);
    // Compared as text, so the order of the members and the lack of spaces are fixed as well.
    // Doubled braces are literal ones for fmt.
    EXPECT_EQ(rows[0],
              fmt::format(R"({{"nbUid":"user-1","eventName":"event_0","value":"","timeInMs":1000,)"
                          R"("id":"session","cfgId":"localConfig","appVersion":"1.2-42","batch":{}}})",
                          first["batch"].get<int64_t>()));
    EXPECT_EQ(Json::parse(rows[6])["nbUid"], "user-2");
    EXPECT_EQ(Json::parse(rows[6])["batch"], second["batch"]);
}

// A bad event is refused alone: the others of its delivery are stored, and the answer is a delivery (a 400
// would make the app drop the good ones too). The limits hold alike on both stores.
TEST_P(HttpTest, BadEventsAreRefusedOneByOneAndTheRestStored) {
    // Each case puts value into the named member of one event, or removes the member when value is
    // null; refused is how many of the three events must be turned away.
    struct Case {
        const char* what;
        const char* member;
        Json value;
        int refused;
    };
    // Lengths come in pairs around a limit where both sides matter: a name of 128 bytes passes,
    // one of 129 does not. Strings with a NUL are built with an explicit length, since a plain
    // literal would end at the NUL.
    const Case cases[] = {
        {"time as text", "timeInMs", "yesterday", 1},
        {"time missing", "timeInMs", nullptr, 1},
        {"name a number", "eventName", 7, 1},
        {"name empty", "eventName", "", 1},
        {"NUL in the name", "eventName", std::string("a\0b", 3), 1},
        {"name of 129 bytes", "eventName", std::string(129, 'n'), 1},
        {"name of 128 bytes", "eventName", std::string(128, 'n'), 0},
        {"value of 2049 bytes", "value", std::string(2049, 'v'), 1},
        {"value of 2048 bytes", "value", std::string(2048, 'v'), 0},
        {"NUL in the value", "value", std::string("x\0", 2), 1},
        {"session id of 65 bytes", "id", std::string(65, 's'), 1},
        {"cfgId of 257 bytes", "cfgId", std::string(257, 'c'), 1},
        {"appVersion of 256 bytes", "appVersion", std::string(256, 'a'), 0},
        {"value in two-byte letters", "value", "Tiếng Việt", 0},
    };
    int64_t stored = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case stores at least two events, so the start moves by at least 20 ms and the three
        // times of one case never meet those of another: after the first case, 1000 to 1002 is
        // followed by 1020 to 1022.
        Json message = Delivery("user-1", 3, 1000 + stored * 10);
        if (c.value.is_null())
            message["subMessages"][1].erase(c.member);
        else
            message["subMessages"][1][c.member] = c.value;
        Json answer = PostOk("/tracking/events", message);
        EXPECT_EQ(answer["status"], 200);
        EXPECT_EQ(answer["refused"], c.refused);
        EXPECT_EQ(answer["stored"], 3 - c.refused);
        stored += 3 - c.refused;
        // Checks the running total in the store itself, so the counts in the answer cannot be
        // merely claimed.
        EXPECT_EQ(store->CountEvents(), stored);
    }
    // Every member at its longest at once: stored alike on both stores (PostgreSQL's indexes hold it).
    Json longest = Delivery(std::string(64, 'u'), 1, 80000);
    // Replaces the generated event whole; the user id of 64 bytes is at its limit too.
    longest["subMessages"][0] = {{"eventName", std::string(128, 'n')},
                                 {"value", std::string(2048, 'v')},
                                 {"timeInMs", 80000},
                                 {"id", std::string(64, 's')},
                                 {"cfgId", std::string(256, 'c')},
                                 {"appVersion", std::string(256, 'a')}};
    EXPECT_EQ(PostOk("/tracking/events", longest)["stored"], 1);
    stored += 1;
    EXPECT_EQ(store->CountEvents(), stored);

    Json notAnEvent = Delivery("user-1", 2, 90000);
    // An element that is not even an object counts as one refused event and does not spoil the
    // delivery.
    notAnEvent["subMessages"].push_back("event");
    EXPECT_EQ(PostOk("/tracking/events", notAnEvent)["refused"], 1);
}

TEST_P(HttpTest, EveryExchangeChecksTheToken) {
    for (const char* path : {"/player/auth", "/rc/config", "/rc/build", "/tracking/events",
                             "/tracking/connect", "/player/promo/fetch/v2", "/player/push/registration"}) {
        // The same event body goes to every path, although /player/auth, for one, would answer 400
        // to it for lack of a developerDeviceId. Getting 401 or 403 shows that the token is
        // checked before the body.
        auto missing = Post(path, Delivery("u", 1).dump(), nullptr);
        ASSERT_TRUE(missing);
        EXPECT_EQ(missing->status, 401) << path;
        auto wrong = Post(path, Delivery("u", 1).dump(), "zp-dev-6c1f0a9f");
        ASSERT_TRUE(wrong);
        EXPECT_EQ(wrong->status, 403) << path;
        EXPECT_EQ(Json::parse(wrong->body)["status"], 403);
        // The refusal must not give the expected token away.
        EXPECT_EQ(wrong->body.find(TOKEN), std::string::npos);
    }
    EXPECT_EQ(store->CountEvents(), 0);
    EXPECT_TRUE(store->Users().empty());
}

TEST_P(HttpTest, BadBodiesAnswerAClearClientError) {
    // says is a fragment the answer's message must contain, so a case cannot pass by being refused
    // for another reason.
    struct Case {
        std::string path;
        std::string body;
        int status;
        std::string says;
    };
    // One byte past the limit. Spaces alone are not JSON either, so 413 instead of 400 shows that
    // the size is checked first.
    std::string big(MAX_BODY_BYTES + 1, ' ');
    for (const Case& c : std::vector<Case>{
             {"/tracking/events", "{\"nbUid\":", 400, "not JSON"},
             {"/tracking/events", "[1,2]", 400, "JSON object"},
             {"/tracking/events", R"({"nbUid":"u","subMessages":[]})", 400, "empty"},
             {"/tracking/events", R"({"nbUid":"u","subMessages":{}})", 400, "subMessages must be an array"},
             {"/tracking/events", R"({"nbUid":"","subMessages":[{"eventName":"a","timeInMs":1}]})", 400,
              "nbUid"},
             {"/tracking/events", R"({"nbUid":"u\u0000v","subMessages":[{"eventName":"a","timeInMs":1}]})",
              400, "nbUid must be UTF-8 text without NUL"},
             {"/tracking/events",
              R"({"nbUid":")" + std::string(65, 'u') + R"(","subMessages":[{"eventName":"a","timeInMs":1}]})",
              400, "nbUid is longer than 64 bytes"},
             {"/tracking/events", "{\"nbUid\":\"u\xff\",\"subMessages\":[]}", 400, "not JSON"},
             {"/player/auth", R"({"developerDeviceId":"dev\u0000A"})", 400, "without NUL"},
             {"/player/auth", R"({"developerDeviceId":"d","country":")" + std::string(257, 'c') + R"("})",
              400, "longer than 256 bytes"},
             {"/player/auth", R"({"developerDeviceId":"\ud800"})", 400, "not JSON"},
             {"/tracking/events", big, 413, "too large"},
             {"/player/auth", R"({"bundleId":"com.zp.game"})", 400, "developerDeviceId"},
             {"/player/auth", R"({"developerDeviceId":["x"]})", 400, "must be a string"},
             {"/rc/config", R"({"bundleId":"b","buildNumber":"42"})", 400, "buildNumber must be an integer"},
             {"/rc/config", R"({"bundleId":"b","buildNumber":4.5})", 400, "buildNumber must be an integer"},
             {"/rc/build", "not json", 400, "VersionData"},
             {"/player/push/registration", R"({"platform":"PSH"})", 400, "token"},
             {"/player/promo/fetch/v2", "\"text\"", 400, "CrossPromoRequest"},
         }) {
        auto res = Post(c.path, c.body);
        ASSERT_TRUE(res) << c.path << " " << c.says;
        EXPECT_EQ(res->status, c.status) << c.path << " " << c.body.substr(0, 80);
        // With exceptions off, a body that is not JSON yields a discarded value, which the next
        // line reports together with the body.
        Json answer = Json::parse(res->body, nullptr, false);
        ASSERT_TRUE(answer.is_object()) << res->body;
        EXPECT_EQ(answer["status"], c.status);
        EXPECT_NE(answer["message"].get<std::string>().find(c.says), std::string::npos) << answer["message"];
    }
    EXPECT_EQ(store->CountEvents(), 0);
}

TEST_P(HttpTest, CampaignsAreServedWithTheirImages) {
    // The length is given because the bytes contain NULs; 21 is the 20 bytes written here plus the
    // literal's closing NUL.
    std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDRdata", 21);
    std::string image = WriteFile("promo.png", png);
    std::string farm =
        WriteFile("farm.json", R"({"campaignId":"farm-1","name":"Zombie Farm","bundleId":"com.zp.farm",
        "appId":"a1","resolution":"256x256","clickedLink":"http://c","impressionLink":"http://i","imageLink":"x"})");
    // Carries the bundle id of the asking app and has no image, which serves both the filtering
    // and the missing image checks below.
    std::string self = WriteFile("self.json", R"({"campaignId":"self-1","bundleId":"com.zp.game"})");
    AddCampaignFiles(*store, farm, image);
    AddCampaignFiles(*store, self, std::nullopt);
    EXPECT_THROW(AddCampaignFiles(*store, self, farm), std::runtime_error);  // not a PNG

    Json list = PostOk("/player/promo/fetch/v2",
                       {{"nbUid", "u"}, {"platform", "Android"}, {"bundleId", "com.zp.game"}});
    ASSERT_TRUE(list.is_array());
    ASSERT_EQ(list.size(), 1u);  // the app's own campaign is left out
    EXPECT_EQ(list[0]["campaignId"], "farm-1");
    EXPECT_EQ(list[0]["resolution"], "256x256");
    // A link given in the campaign file is passed on unchanged, whereas the file's imageLink "x"
    // gives way to the address of the stored image.
    EXPECT_EQ(list[0]["clickedLink"], "http://c");
    std::string imageLink = list[0]["imageLink"];
    EXPECT_EQ(imageLink, Base() + "promo/images/farm-1.png");
    auto res = Get(imageLink.substr(Base().size() - 1));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), "image/png");
    EXPECT_EQ(res->body, png);
    // The campaign exists, but it was added without an image.
    auto missing = Get("/promo/images/self-1.png");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
}

TEST_P(HttpTest, CampaignLinksCountImpressionsAndClicksPerDevice) {
    // The file names no links of its own, so the list must offer the server's counting links
    // instead.
    AddCampaignFiles(*store, WriteFile("farm.json", R"({"campaignId":"farm-1","bundleId":"com.zp.farm"})"),
                     std::nullopt);
    // The user id holds a space and an ampersand on purpose: unescaped, the & would end the device
    // parameter and the count would go to "u 1".
    Json list = PostOk("/player/promo/fetch/v2",
                       {{"nbUid", "u 1&x"}, {"platform", "Android"}, {"bundleId", "com.zp.game"}});
    ASSERT_EQ(list.size(), 1u);
    std::string impression = list[0]["impressionLink"];
    std::string click = list[0]["clickedLink"];
    EXPECT_EQ(impression, Base() + "promo/impression/farm-1?device=u%201%26x");
    // The impression is fetched twice and the click once, which gives the counts 2 and 1 below.
    for (const std::string& link : {impression, impression, click}) {
        auto res = Get(link.substr(Base().size() - 1));
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200) << link;
    }
    // Unknown or unsafe campaigns are refused and count nothing.
    for (const char* bad : {"/promo/click/nope?device=u", "/promo/impression/a%20b?device=u"}) {
        auto res = Get(bad);
        ASSERT_TRUE(res);
        EXPECT_GE(res->status, 400) << bad;
    }
    auto counts = store->PromoCounts();
    // One row per campaign and device: repeated visits add to it, and the refused links above have
    // left none. The device is stored in its decoded form.
    ASSERT_EQ(counts.size(), 1u);
    EXPECT_EQ(counts[0].campaignId, "farm-1");
    EXPECT_EQ(counts[0].nbUid, "u 1&x");
    EXPECT_EQ(counts[0].impressions, 2);
    EXPECT_EQ(counts[0].clicks, 1);
}

TEST_P(HttpTest, PushRegistrationsAreStored) {
    PostOk("/player/push/registration", {{"token", "tok-1"},
                                         {"platform", "PSH"},
                                         {"nbUid", "u1"},
                                         {"bundleId", "com.zp.game"},
                                         {"country", "VN"}});
    // The exchange is checked in the store, since a 200 alone would not show that the token was
    // kept under its user.
    auto registrations = store->PushRegistrations();
    ASSERT_EQ(registrations.size(), 1u);
    EXPECT_EQ(registrations[0].token, "tok-1");
    EXPECT_EQ(registrations[0].nbUid, "u1");
}

// Runs every test above once on SQLite and once on PostgreSQL, so the two stores have to behave
// alike over HTTP; KindName supplies the suffix of the test names.
INSTANTIATE_TEST_SUITE_P(Stores, HttpTest, ::testing::Values(StoreKind::SQLITE, StoreKind::POSTGRES),
                         KindName);

}  // namespace
}  // namespace backend::testing
