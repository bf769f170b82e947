// The dashboard on each store: its answers over a small play whose figures are counted by hand, its sign-in,
// and its checks of the range asked for.
#include <gtest/gtest.h>
#include <httplib.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "backend/Dashboard.h"
#include "backend/Seed.h"
#include "backend/Server.h"
#include "tests/backend/TestStores.h"

namespace backend::testing {
namespace {

using Json = nlohmann::json;
// The server settings and the requests share this token. The tests also send it altered, without
// its Bearer scheme and in a form field.
const char* const ADMIN = "admin-token-42";
// An hour boundary, so the hourly rows are known.
const int64_t T0 = 472222 * HOUR_MS;

// Configuration and version are the same for the whole play, so devicesByConfig comes out as one
// row. The session is given by hand because the session counts depend on it.
Event At(const char* name, std::optional<std::string> value, int64_t time, const char* session) {
    return {name, std::move(value), time, session, "cfg-a", "1.0"};
}

// Three devices in range and one event before it:
//  a: L1 won at the first attempt, L2 won at the third; an interstitial, a rewarded video; c1 seen and clicked.
//  b: L1 won at the second attempt; an hour later (another session) one attempt at L2.
//  c: one attempt at L1, then gone; sees c1 and c2.
void Play(Store& store) {
    // Twelve events in one session. L1 takes one attempt and L2 three, which gives this device 1
    // and 3 in the medians of attempts to win.
    store.StoreBatch(
        "a", {At("level_attempts_1", "L1", T0, "a1"), At("completed_level_1", "L1", T0 + 1000, "a1"),
              At("level_attempts_2", "L2", T0 + 2000, "a1"), At("level_attempts_2", "L2", T0 + 3000, "a1"),
              At("level_attempts_2", "L2", T0 + 4000, "a1"), At("completed_level_2", "L2", T0 + 5000, "a1"),
              At("impression_interstitial", std::nullopt, T0 + 6000, "a1"),
              At("loaded_rewarded_video", std::nullopt, T0 + 7000, "a1"),
              At("impression_rewarded_video", std::nullopt, T0 + 8000, "a1"),
              At("video_reward_received", std::nullopt, T0 + 9000, "a1"),
              At("impression_cross_promo", "c1", T0 + 10000, "a1"),
              At("clicked_cross_promo", "c1", T0 + 11000, "a1")});
    // Two attempts before the win make the L1 median (1 + 2) / 2 = 1.5.
    store.StoreBatch("b",
                     {At("level_attempts_1", "L1", T0, "b1"), At("level_attempts_1", "L1", T0 + 1000, "b1"),
                      At("completed_level_1", "L1", T0 + 2000, "b1")});
    // Five milliseconds into the second hour and under a new session id: device b is counted in
    // both hourly rows, but once in the totals.
    store.StoreBatch("b", {At("level_attempts_2", "L2", T0 + HOUR_MS + 5, "b2")});
    // The session "c1" and the campaign "c1" are unrelated. With its single attempt at L1 this
    // device is the one stopped there, and its view of c1 brings that campaign to two impressions.
    store.StoreBatch(
        "c", {At("level_attempts_1", "L1", T0 + 10, "c1"), At("impression_cross_promo", "c1", T0 + 20, "c1"),
              At("impression_cross_promo", "c2", T0 + 30, "c1")});
    // Both events fall on the last millisecond before the range, while a and b start exactly on
    // T0, so the lower bound must include T0 and nothing earlier. Were d let in, the totals would
    // read 21 events, 4 devices and 5 sessions.
    store.StoreBatch(
        "d", {At("level_attempts_1", "L1", T0 - 1, "d1"), At("completed_level_1", "L1", T0 - 1, "d1")});
    // The 3 is the lowest build; the open upper end must come back as null in the answer of
    // "configs".
    store.Publish({"cfg-a", std::nullopt, 3, std::nullopt, R"({"cfgId":"cfg-a"})"});
    store.RegisterPush({"push-1", "Android", "a", "com.zp.game", "VN", 0});
}

// Runs its cases once for each store kind, on a fresh store filled by Play and behind a real
// server on the loopback address, so what is checked is the HTTP answer and not the SQL alone.
class DashboardTest : public ::testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override {
        Play(*store);
        // The name is new for each test, so runs side by side do not read each other's ratings.
        // Nothing is written here yet: a test starts without a rating file.
        ratings_ = std::filesystem::temp_directory_path() / (NewUserId() + "-level_difficulty.json");
        ServerSettings settings;
        settings.port = 0;
        settings.limits.handlerThreads = 8;
        settings.dashboard.adminToken = ADMIN;
        settings.dashboard.difficultyFile = ratings_.string();
        // The tests are their own load balancer: each case comes from an address of its own.
        settings.dashboard.trustedProxy = "127.0.0.1";
        server_ = std::make_unique<Server>(*store, settings);
        // Port 0 lets the system choose a free port, so Bind has to come before port() is read for
        // the client. Run blocks until Stop, hence the thread.
        server_->Bind();
        thread_ = std::thread([this] { server_->Run(); });
        client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->port());
        client_->set_read_timeout(5, 0);
    }
    void TearDown() override {
        // Stop lets Run return; without it the join would wait for ever, and without the join the
        // thread's destructor would end the whole test program.
        server_->Stop();
        thread_.join();
        // Removing a file that was not written is no error, so tests that leave the ratings alone
        // need no check.
        std::filesystem::remove(ratings_);
    }

    httplib::Result Get(const std::string& path, const httplib::Headers& headers = {}) {
        return client_->Get(path, headers);
    }
    // Asks for one page over the two hours from T0 with the admin token and answers its parsed
    // JSON. A request without an answer gives a JSON null, so the caller's comparisons fail
    // instead of crashing here.
    Json Api(const std::string& page) {
        auto res = Get(fmt::format("/dashboard/api/{}?from={}&to={}", page, T0, T0 + 2 * HOUR_MS),
                       {{"Authorization", std::string("Bearer ") + ADMIN}});
        // ASSERT_TRUE would not compile in a function that returns a value, so the check is an
        // EXPECT followed by an early return.
        EXPECT_TRUE(res);
        if (!res) return {};
        EXPECT_EQ(res->status, 200) << res->body;
        return Json::parse(res->body);
    }

    // Declared before the server so that it is destroyed after it: the server works on *store for
    // as long as it lives.
    TestStore store{GetParam()};
    std::filesystem::path ratings_;
    std::unique_ptr<Server> server_;
    std::thread thread_;
    std::unique_ptr<httplib::Client> client_;
};

TEST_P(DashboardTest, OverviewCountsTheRangeByHour) {
    Json a = Api("overview");
    // 12 events of a, 4 of b and 3 of c make 19; the sessions are a1, b1, b2 and c1. JSON objects
    // compare whole, whatever the order of their keys, so an additional field would fail as well.
    EXPECT_EQ(a["totals"], (Json{{"events", 19}, {"devices", 3}, {"sessions", 4}}));
    ASSERT_EQ(a["hours"].size(), 2u);
    // All but b's late attempt fall in the first hour: 18 events. Devices do not add up over the
    // rows (3 + 1 against 3 in the totals), because b is in both.
    EXPECT_EQ(a["hours"][0], (Json{{"hourMs", T0}, {"events", 18}, {"devices", 3}, {"sessions", 3}}));
    EXPECT_EQ(a["hours"][1],
              (Json{{"hourMs", T0 + HOUR_MS}, {"events", 1}, {"devices", 1}, {"sessions", 1}}));
}

TEST_P(DashboardTest, FunnelInPlayOrder) {
    Json levels = Api("funnel")["levels"];
    ASSERT_EQ(levels.size(), 2u);
    // Attempts are 1 + 2 + 1 over a, b and c. Two of three players won, and the median is taken
    // over those winners alone, so c's lost attempt does not enter it. Only c has L1 as its last
    // level.
    EXPECT_EQ(levels[0], (Json{{"index", 1},
                               {"level", "L1"},
                               {"attempts", 4},
                               {"players", 3},
                               {"completions", 2},
                               {"winners", 2},
                               {"completionRate", 2.0 / 3.0},
                               {"medianAttemptsToWin", 1.5},
                               {"stoppedHere", 1}}));
    // Attempts are 3 by a and 1 by b, and a is the one winner, so the median is its 3. Both count
    // as stopped here: a won L2 but played nothing after it, so stoppedHere is about the last
    // level reached, not about losing.
    EXPECT_EQ(levels[1], (Json{{"index", 2},
                               {"level", "L2"},
                               {"attempts", 4},
                               {"players", 2},
                               {"completions", 1},
                               {"winners", 1},
                               {"completionRate", 0.5},
                               {"medianAttemptsToWin", 3.0},
                               {"stoppedHere", 2}}));
}

TEST_P(DashboardTest, DifficultyBesideTheSolversRating) {
    // Asked before a rating file exists: the players' figures must still be there, with the
    // solver's left null.
    Json none = Api("difficulty");
    EXPECT_EQ(none["rating"], "no rating");
    ASSERT_EQ(none["levels"].size(), 2u);
    // This share is completions over attempts, 2 / 4 for L1 and 1 / 4 for L2, unlike the funnel's
    // completionRate, which divides winners by players (2 / 3 and 1 / 2).
    EXPECT_EQ(none["levels"][0]["playerWinShare"], 0.5);
    EXPECT_EQ(none["levels"][1]["playerWinShare"], 0.25);
    EXPECT_TRUE(none["levels"][0]["solverWinShare"].is_null());

    // Both shapes the solver may write; a damaged file is no rating, not an error.
    const std::pair<const char*, bool> files[] = {
        {R"([{"level":"L1","winShare":0.9,"fewestActions":3},{"level":"Lx","winShare":0.2}])", true},
        {R"({"levels":[{"level":"L1","winShare":0.9,"fewestActions":3},{"level":"Lx","winShare":0.2}]})",
         true},
        {R"({"L1":{"winShare":0.9,"fewestActions":3},"Lx":{"winShare":0.2}})", true},
        {R"([{"level":"L1","winShare":)", false},
    };
    // The readable texts are a bare array, the same array under "levels", and an object keyed by
    // level name. They carry the same ratings, so one set of expectations serves the three.
    for (const auto& [text, rated] : files) {
        // Opening truncates the previous text, and the temporary stream is closed at the end of
        // this statement, so the file is complete before the request. The server keeps running, so
        // its answer must follow the new file without a restart.
        std::ofstream(ratings_) << text;
        Json a = Api("difficulty");
        EXPECT_EQ(a["rating"], rated ? "solver" : "no rating") << text;
        if (!rated) continue;
        // Two played levels plus Lx, which the solver rated but nobody played. It comes after the
        // played ones with 0 attempts, and L2, played but not rated, keeps its row with "no
        // rating".
        ASSERT_EQ(a["levels"].size(), 3u) << text;
        EXPECT_EQ(a["levels"][0]["solverWinShare"], 0.9);
        EXPECT_EQ(a["levels"][0]["fewestActions"], 3);
        EXPECT_EQ(a["levels"][1]["rating"], "no rating");
        EXPECT_EQ(a["levels"][2]["level"], "Lx");
        EXPECT_EQ(a["levels"][2]["attempts"], 0);
        // The text gives Lx no fewestActions; that has to show as null, since a 0 would read as a
        // real figure.
        EXPECT_TRUE(a["levels"][2]["fewestActions"].is_null());
    }
}

TEST_P(DashboardTest, AdvertsPromoAndConfigurations) {
    Json ads = Api("adverts");
    EXPECT_EQ(ads["sessions"], 4);
    std::map<std::string, Json> byEvent;
    // Keyed by name so that the checks do not depend on the order of the rows.
    for (const Json& e : ads["events"]) byEvent[e["event"]] = e;
    EXPECT_EQ(byEvent["impression_interstitial"]["count"], 1);
    // One impression over the 4 sessions of the range, not over the one session that saw it.
    EXPECT_EQ(byEvent["impression_interstitial"]["perSession"], 0.25);
    EXPECT_EQ(byEvent["video_reward_received"]["sessions"], 1);
    // Nobody closed an interstitial, yet the row must exist: a missing one would give null here,
    // which does not equal 0.
    EXPECT_EQ(byEvent["closed_interstitial"]["count"], 0);

    Json promo = Api("promo")["campaigns"];
    ASSERT_EQ(promo.size(), 2u);
    // c1 was seen by a and c and clicked by a, so 1 / 2. The name is null because nothing in the
    // play gives the campaign one.
    EXPECT_EQ(promo[0], (Json{{"campaignId", "c1"},
                              {"name", nullptr},
                              {"impressions", 2},
                              {"clicks", 1},
                              {"clickThrough", 0.5}}));
    EXPECT_EQ(promo[1]["impressions"], 1);
    // Seen once and not clicked: a rate of zero, not null.
    EXPECT_EQ(promo[1]["clickThrough"], 0.0);

    Json configs = Api("configs");
    ASSERT_EQ(configs["publications"].size(), 1u);
    EXPECT_EQ(configs["publications"][0]["cfgId"], "cfg-a");
    EXPECT_EQ(configs["publications"][0]["minBuild"], 3);
    EXPECT_TRUE(configs["publications"][0]["maxBuild"].is_null());
    // Device d played on cfg-a too, but before the range, so this is 3 devices and 19 events, not
    // 4 and 21.
    EXPECT_EQ(configs["devicesByConfig"],
              (Json::array({{{"cfgId", "cfg-a"}, {"devices", 3}, {"events", 19}}})));
    ASSERT_EQ(configs["pushByPlatform"].size(), 1u);
    EXPECT_EQ(configs["pushByPlatform"][0]["registrations"], 1);
}

TEST_P(DashboardTest, OnlyTheAdminTokenGetsData) {
    // Holds its own question mark, so it is appended straight to a path.
    std::string range = fmt::format("?from={}&to={}", T0, T0 + HOUR_MS);
    const std::pair<httplib::Headers, int> cases[] = {
        {{}, 401},
        {{{"Authorization", "Bearer wrong"}}, 401},
        {{{"Authorization", std::string("Bearer ") + ADMIN + "x"}}, 401},
        {{{"Authorization", ADMIN}}, 401},
        {{{"Nubrisk-Token", ADMIN}}, 401},
        {{{"Cookie", "zp_dashboard=0123456789abcdef0123456789abcdef"}}, 401},
        {{{"Authorization", std::string("Bearer ") + ADMIN}}, 200},
    };
    int client = 0;
    // Taken by copy because the address header is added to it. A wrong token makes its address
    // wait, so without a new address per case the later ones would get 429 instead of the status
    // they test.
    for (auto [headers, status] : cases) {
        headers.emplace("X-Forwarded-For", fmt::format("10.0.0.{}", ++client));
        auto res = Get("/dashboard/api/funnel" + range, headers);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, status);
        // Checked in both directions: a refusal must not carry a level name in its body, and an
        // accepted request must really bring data.
        EXPECT_EQ(res->body.find("L1") != std::string::npos, status == 200) << res->body;
    }
    // Signed out, the page is the login form and holds no data.
    auto page = Get("/dashboard/funnel");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 401);
    EXPECT_NE(page->body.find("name=\"token\""), std::string::npos);

    // The form: a wrong token sets no cookie; the right one a session cookie the script cannot read.
    auto wrong = client_->Post("/dashboard/login", {{"X-Forwarded-For", "10.0.1.1"}}, "token=nope",
                               "application/x-www-form-urlencoded");
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->status, 401);
    EXPECT_FALSE(wrong->has_header("Set-Cookie"));
    // Sent without a forwarded address, so it is not held up by the wrong token just posted for
    // 10.0.1.1.
    auto login =
        client_->Post("/dashboard/login", std::string("token=") + ADMIN, "application/x-www-form-urlencoded");
    ASSERT_TRUE(login);
    EXPECT_EQ(login->status, 303);
    std::string cookie = login->get_header_value("Set-Cookie");
    EXPECT_NE(cookie.find("HttpOnly"), std::string::npos);
    EXPECT_NE(cookie.find("SameSite=Strict"), std::string::npos);
    EXPECT_EQ(cookie.find(ADMIN), std::string::npos) << "the cookie carries a session, not the token";
    // Keeps the name=value pair before the first semicolon, which is what a browser sends back;
    // the attributes after it are for the browser alone.
    std::string session = cookie.substr(0, cookie.find(';'));
    // The session has to be found behind another cookie in the same header.
    auto withCookie = Get("/dashboard/api/funnel" + range, {{"Cookie", "other=1; " + session}});
    ASSERT_TRUE(withCookie);
    EXPECT_EQ(withCookie->status, 200);
    auto signedIn = Get("/dashboard/funnel", {{"Cookie", session}});
    ASSERT_TRUE(signedIn);
    EXPECT_EQ(signedIn->status, 200);
    EXPECT_NE(signedIn->body.find("<canvas id=\"chart\""), std::string::npos);
}

TEST_P(DashboardTest, RangesAreCheckedAndCapped) {
    // The longest range is 92 days in either form: days=92 and exactly 92 * DAY_MS pass, while
    // days=93 and one millisecond more are refused. No parameters at all means a default range,
    // but half a range, an empty or reversed one, or days mixed with from and to is a 400.
    const std::pair<std::string, int> cases[] = {
        {"days=7", 200},
        {"days=92", 200},
        {"", 200},
        {"days=0", 400},
        {"days=93", 400},
        {"days=x", 400},
        {fmt::format("from={}&to={}", T0, T0), 400},
        {fmt::format("from={}&to={}", T0 + 1, T0), 400},
        {fmt::format("from={}", T0), 400},
        {fmt::format("from={}&to={}", T0, T0 + 92 * DAY_MS), 200},
        {fmt::format("from={}&to={}", T0, T0 + 92 * DAY_MS + 1), 400},
        {fmt::format("from={}&to=99999999999999", T0), 400},
        {"from=0%3BDROP%20TABLE%20events&to=5", 400},
        {"from=-5&to=5", 400},
        {fmt::format("from={}&to={}&days=3", T0, T0 + 1), 400},
    };
    for (const auto& [query, status] : cases) {
        auto res =
            Get("/dashboard/api/overview?" + query, {{"Authorization", std::string("Bearer ") + ADMIN}});
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, status) << query << ": " << res->body;
    }
    // The range and the token are good here, so the 404 can come only from the page name.
    auto unknown = Get("/dashboard/api/secrets?days=1", {{"Authorization", std::string("Bearer ") + ADMIN}});
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 404);
    // Still the 19 events in range and d's 2: the SQL text passed as "from" above was not run.
    EXPECT_EQ(store->CountEvents(), 21);
}

// GoogleTest pairs tests with stores when it starts, not at this line, so the TEST_P that follows
// runs on both stores too.
INSTANTIATE_TEST_SUITE_P(Stores, DashboardTest, ::testing::Values(StoreKind::SQLITE, StoreKind::POSTGRES),
                         KindName);

// A failing store is a 500 with its cause in the log, never taken for an unknown page.
TEST_P(DashboardTest, AStoreErrorIsA500) {
    // The table is dropped through a second connection while the server runs, so the failure
    // happens inside the overview's own query and not at start.
    if (GetParam() == StoreKind::SQLITE) {
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(store.location().c_str(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, "DROP TABLE sum_sessions", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(other);
    } else {
        PGconn* conn = PQconnectdb(store.location().c_str());
        // The result is not looked at here: had the drop failed, the overview would answer 200 and
        // the check for 500 would show it.
        PQclear(PQexec(conn, "DROP TABLE sum_sessions CASCADE"));
        PQfinish(conn);
    }
    auto res = Get(fmt::format("/dashboard/api/overview?from={}&to={}", T0, T0 + 2 * HOUR_MS),
                   {{"Authorization", std::string("Bearer ") + ADMIN}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 500) << res->body;
    // The unknown page must remain a 404 on the same damaged store, so the two failures stay
    // distinguishable.
    auto unknown = Get("/dashboard/api/nosuch", {{"Authorization", std::string("Bearer ") + ADMIN}});
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 404);
}

// The dashboard alone, for its sign-in rules.
class DashboardSignIn : public ::testing::Test {
protected:
    // Not a SetUp, because the tests need different proxies and public URLs. A test must call it
    // before it ends: TearDown uses server_ without a check.
    void Start(const std::string& trustedProxy, const std::string& publicUrl = "") {
        ServerSettings settings;
        settings.port = 0;
        settings.publicUrl = publicUrl;
        settings.dashboard.adminToken = ADMIN;
        settings.dashboard.trustedProxy = trustedProxy;
        server_ = std::make_unique<Server>(*store, settings);
        server_->Bind();
        thread_ = std::thread([this] { server_->Run(); });
        client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->port());
    }
    void TearDown() override {
        server_->Stop();
        thread_.join();
    }
    // Answers the status, or 0 when no answer came, which matches none of the expected ones. The
    // forwarded list starts with the same address each time and ends with the one under test, so
    // addresses are told apart only if the last entry, the one a proxy appends, is used.
    int Try(const std::string& token, const std::string& from) {
        auto res = client_->Get("/dashboard/api/configs?days=1", {{"Authorization", "Bearer " + token},
                                                                  {"X-Forwarded-For", "192.0.2.9, " + from}});
        return res ? res->status : 0;
    }
    static void Wait(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

    TestStore store{StoreKind::SQLITE};
    std::unique_ptr<Server> server_;
    std::thread thread_;
    std::unique_ptr<httplib::Client> client_;
};

TEST_F(DashboardSignIn, WrongTokensMakeTheirAddressWaitLongerEachTime) {
    Start("127.0.0.1");
    EXPECT_EQ(Try("wrong", "10.1.0.1"), 401);
    EXPECT_EQ(Try(ADMIN, "10.1.0.1"), 429);  // not even compared while it waits
    EXPECT_EQ(Try(ADMIN, "10.1.0.2"), 200);  // another address is not held up
    // The first wait is 250 ms, so 300 is just past it.
    Wait(300);
    EXPECT_EQ(Try(ADMIN, "10.1.0.1"), 200);
    EXPECT_EQ(Try("wrong", "10.1.0.1"), 401);  // the right token cleared its count: 250 ms again
    Wait(300);
    EXPECT_EQ(Try("wrong", "10.1.0.1"), 401);  // the second in a row: 500 ms
    Wait(300);
    EXPECT_EQ(Try(ADMIN, "10.1.0.1"), 429);
    // Now 600 ms after the second wrong token, past its 500. The try refused with 429 in between
    // did not start the wait again, or this one would be refused too.
    Wait(300);
    EXPECT_EQ(Try(ADMIN, "10.1.0.1"), 200);
}

// X-Forwarded-For is believed only from the load balancer: anyone else would name a fresh address each time.
TEST_F(DashboardSignIn, ForwardedAddressesFromOthersAreIgnored) {
    Start("10.9.9.9");
    EXPECT_EQ(Try("wrong", "10.1.0.1"), 401);
    EXPECT_EQ(Try(ADMIN, "10.1.0.2"), 429);
}

TEST_F(DashboardSignIn, SigningOutEndsTheSessionAndHttpsCookiesAreSecure) {
    for (const std::string url : {"http://127.0.0.1/", "https://dash.example/"}) {
        SCOPED_TRACE(url);
        // In the second round the first server must be stopped and its thread joined before Start
        // assigns new ones: assigning to a thread that is still joinable ends the program. The
        // fixture's own TearDown then stops the last server.
        if (server_) TearDown();
        Start("", url);
        auto login = client_->Post("/dashboard/login", std::string("token=") + ADMIN,
                                   "application/x-www-form-urlencoded");
        ASSERT_TRUE(login);
        std::string cookie = login->get_header_value("Set-Cookie");
        // Both servers are spoken to over plain HTTP, so the attribute must follow the scheme of
        // the public URL and not that of the connection.
        EXPECT_EQ(cookie.find("; Secure") != std::string::npos, url.starts_with("https"));
        std::string session = cookie.substr(0, cookie.find(';'));
        EXPECT_EQ(client_->Get("/dashboard/api/configs", {{"Cookie", session}})->status, 200);
        auto out = client_->Post("/dashboard/logout", {{"Cookie", session}}, "",
                                 "application/x-www-form-urlencoded");
        ASSERT_TRUE(out);
        EXPECT_EQ(out->status, 303);
        // A copy of the cookie kept elsewhere is of no use any more.
        EXPECT_EQ(client_->Get("/dashboard/api/configs", {{"Cookie", session}})->status, 401);
    }
}

// An empty bearer token and an empty form field must not pass as equal to a token that was not
// set.
TEST(DashboardServer, WithoutAnAdminTokenNoOneGetsIn) {
    TestStore store(StoreKind::SQLITE);
    ServerSettings settings;
    settings.port = 0;
    settings.limits.handlerThreads = 4;
    Server server(*store, settings);
    server.Bind();
    std::thread thread([&] { server.Run(); });
    httplib::Client client("127.0.0.1", server.port());
    auto api = client.Get("/dashboard/api/overview", {{"Authorization", "Bearer "}});
    auto login = client.Post("/dashboard/login", "token=", "application/x-www-form-urlencoded");
    // Stopped and joined before the ASSERTs, which return at once on failure and would otherwise
    // leave a joinable thread to its destructor.
    server.Stop();
    thread.join();
    ASSERT_TRUE(api);
    EXPECT_EQ(api->status, 401);
    ASSERT_TRUE(login);
    EXPECT_EQ(login->status, 401);
    EXPECT_FALSE(login->has_header("Set-Cookie"));
    EXPECT_NE(login->body.find("No admin token is set"), std::string::npos);
}

TEST(DashboardSeed, TheSameSeedPlaysTheSame) {
    // Plays one seed into a store of its own and answers its events as text. Users are left out of
    // that text; the order of the events is kept and so compared too.
    auto play = [](uint64_t seed) {
        TestStore store(StoreKind::SQLITE);
        SeedSettings s;
        s.devices = 30;
        s.days = 2;
        s.seed = seed;
        // A fixed end keeps the times independent of the clock, without which two runs of one seed
        // would differ.
        s.untilMs = T0;
        s.levels = {"A_1", "B_1", "C_2"};
        SeedSummary summary = Seed(*store, s);
        std::vector<std::string> events;
        for (const StoredEvent& e : store->Events())
            events.push_back(
                fmt::format("{} {} {}", e.event.eventName, e.event.value.value_or("-"), e.event.timeInMs));
        // The seed's own count must match what was stored, so an event dropped as a duplicate
        // would show here.
        EXPECT_EQ(static_cast<int64_t>(events.size()), summary.events);
        EXPECT_EQ(store->Users().size(), 30u);
        return events;
    };
    auto first = play(7);
    EXPECT_EQ(first, play(7));
    EXPECT_NE(first, play(8));
    // Believable play: every kind of event the dashboard reads shows up, and within the range asked for.
    for (const char* kind : {"level_attempts_1 ", "completed_level_3 ", "impression_interstitial ",
                             "video_reward_received ", "clicked_cross_promo "})
        EXPECT_TRUE(std::any_of(first.begin(), first.end(), [&](const std::string& e) {
            // The kinds end in a space, the separator after the name, so "level_attempts_1 " does
            // not match a level 10.
            return e.starts_with(kind);
        })) << kind;
}

}  // namespace
}  // namespace backend::testing
