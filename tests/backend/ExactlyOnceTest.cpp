// Each event stored once whatever fails between the app and the store: resends, re-batched events, a store
// that stalls or loses its connections, a server killed mid-delivery.
#include <gtest/gtest.h>
#include <httplib.h>
#include <libpq-fe.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <set>
#include <thread>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "tests/backend/TestStores.h"

namespace backend::testing {
namespace {

using Clock = std::chrono::steady_clock;
using Json = nlohmann::json;

// The app gives up on an answer after 5 s: every refusal must reach it before that.
constexpr auto APP_TIMEOUT = std::chrono::milliseconds(4500);

Event At(const std::string& name, int64_t time, const std::string& session = "s1",
         std::optional<std::string> value = "v") {
    return {name, std::move(value), time, session, "cfg-1", "1.2-42"};
}

// Every stored event as "user|session|time|name|value" with how often it is there.
std::map<std::string, int> Stored(Store& store) {
    std::map<std::string, int> counts;
    for (const StoredEvent& e : store.Events())
        ++counts[fmt::format("{}|{}|{}|{}|{}", e.nbUid, e.event.id, e.event.timeInMs, e.event.eventName,
                             e.event.value.value_or(""))];
    return counts;
}

class ExactlyOnceTest : public ::testing::TestWithParam<StoreKind> {
protected:
    TestStore store{GetParam()};
};

TEST_P(ExactlyOnceTest, AnEventIsStoredOnceWhateverBatchItArrivesIn) {
    struct Case {
        const char* what;
        std::string nbUid;
        std::vector<Event> batch;
        size_t stored;
    };
    const Case cases[] = {
        {"first delivery", "u1", {At("a", 1), At("b", 2), At("c", 3)}, 3},
        {"the same delivery again", "u1", {At("a", 1), At("b", 2), At("c", 3)}, 0},
        {"re-batched with a new event", "u1", {At("c", 3), At("d", 4)}, 1},
        {"alike twice in one delivery", "u1", {At("e", 5), At("e", 5)}, 1},
        {"another user", "u2", {At("a", 1)}, 1},
        {"another session", "u1", {At("a", 1, "s2")}, 1},
        {"another millisecond", "u1", {At("a", 2)}, 1},
        {"another value", "u1", {At("a", 1, "s1", "w")}, 1},
        {"no value and an empty one are alike",
         "u1",
         {At("f", 6, "s1", std::nullopt), At("f", 6, "s1", "")},
         1},
        {"another configuration and version are the same event",
         "u1",
         {{"a", "v", 1, "s1", "cfg-2", "9"}},
         0},
    };
    size_t total = 0;
    for (const Case& c : cases) {
        StoredBatch result = store->StoreBatch(c.nbUid, c.batch);
        EXPECT_EQ(result.stored, c.stored) << c.what;
        EXPECT_EQ(result.duplicates, c.batch.size() - c.stored) << c.what;
        total += c.stored;
    }
    EXPECT_EQ(store->CountEvents(), static_cast<int64_t>(total));
    for (const auto& [key, count] : Stored(*store)) EXPECT_EQ(count, 1) << key;
    store.Reopen();  // the keys are the store's, not the process's
    EXPECT_EQ(store->StoreBatch("u1", {At("a", 1), At("g", 7)}).stored, 1u);
}

// The same deliveries from many connections at once: each event lands once, whichever delivery wins.
TEST_P(ExactlyOnceTest, ResendsRacingEachOtherStoreOnce) {
    constexpr int SENDERS = 8, BATCHES = 30;
    std::vector<std::thread> senders;
    std::atomic<size_t> stored{0};
    for (int t = 0; t < SENDERS; ++t)
        senders.emplace_back([&] {
            for (int b = 0; b < BATCHES; ++b)
                stored += store->StoreBatch("u1", {At("x", b), At("y", b), At("x", b + 1)}).stored;
        });
    for (auto& t : senders) t.join();
    EXPECT_EQ(stored.load(), size_t(2 * BATCHES + 1));
    EXPECT_EQ(store->CountEvents(), 2 * BATCHES + 1);
}

// A store from a backend before keys: its events get theirs at the first start, so their resends are known;
// an event it had stored twice stays as it was.
TEST_P(ExactlyOnceTest, AnOlderStoreIsKeyedAtStart) {
    const std::vector<Event> batch = {At("a", 1), At("b", 2)};
    store->StoreBatch("u1", batch);
    const char* unkey[] = {
        "DROP INDEX events_key", "ALTER TABLE events DROP COLUMN event_key",
        "INSERT INTO events (batch, nb_uid, event_name, value, time_in_ms, session_id, cfg_id, "
        "app_version) SELECT batch, nb_uid, event_name, value, time_in_ms, session_id, cfg_id, "
        "app_version FROM events WHERE event_name = 'a'"};
    if (GetParam() == StoreKind::SQLITE) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(store.location().c_str(), &db), SQLITE_OK);
        for (const char* sql : unkey)
            ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        sqlite3_close(db);
    } else {
        PGconn* conn = PQconnectdb(store.location().c_str());
        for (const char* sql : unkey) {
            PGresult* r = PQexec(conn, sql);
            EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << sql << ": " << PQresultErrorMessage(r);
            PQclear(r);
        }
        PQfinish(conn);
    }
    store.Reopen();
    EXPECT_EQ(store->CountEvents(), 3);
    StoredBatch resent = store->StoreBatch("u1", {At("a", 1), At("b", 2), At("c", 3)});
    EXPECT_EQ(resent.stored, 1u);
    EXPECT_EQ(resent.duplicates, 2u);
    EXPECT_EQ(store->CountEvents(), 4);
}

INSTANTIATE_TEST_SUITE_P(Stores, ExactlyOnceTest, ::testing::Values(StoreKind::SQLITE, StoreKind::POSTGRES),
                         KindName);

// Another process holding the file's write lock (an admin command, a backup): deliveries are refused before
// the app's time-out, however many wait, and stored once when the lock is gone.
TEST(SqliteExactlyOnceTest, AWriteLockHeldElsewhereRefusesInTimeAndTheResendStoresOnce) {
    TestStore store(StoreKind::SQLITE);
    store->StoreBatch("warm", {At("w", 0)});
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(store.location().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    constexpr int DEVICES = 300;
    std::vector<std::future<std::pair<bool, Clock::duration>>> deliveries;
    for (int d = 0; d < DEVICES; ++d)
        deliveries.push_back(std::async(std::launch::async, [&, d] {
            auto start = Clock::now();
            try {
                store->StoreBatch(fmt::format("u{}", d), {At("a", d), At("b", d)});
                return std::pair(true, Clock::now() - start);
            } catch (const StoreError&) {
                return std::pair(false, Clock::now() - start);
            }
        }));
    for (auto& delivery : deliveries) {
        auto [stored, took] = delivery.get();
        EXPECT_FALSE(stored);
        EXPECT_LT(took, APP_TIMEOUT);
    }
    EXPECT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);

    for (int d = 0; d < DEVICES; ++d) store->StoreBatch(fmt::format("u{}", d), {At("a", d), At("b", d)});
    EXPECT_EQ(store->CountEvents(), 1 + 2 * DEVICES);
}

// PostgreSQL, through a store whose connections carry a name of their own so the test can find them.
class PostgresFaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        name_ = "zp-fault-" + NewUserId().substr(0, 12);
        faulty_ = OpenStore(base.location() + "&application_name=" + name_);
        faulty_->StoreBatch("warm", {At("w", 0)});  // one pooled connection open
    }
    std::vector<int> Backends() {
        std::vector<int> pids;
        PGconn* conn = PQconnectdb(TestClusterUri().c_str());
        std::string sql =
            fmt::format("SELECT pid FROM pg_stat_activity WHERE application_name = '{}'", name_);
        PGresult* r = PQexec(conn, sql.c_str());
        for (int i = 0; i < PQntuples(r); ++i) pids.push_back(std::stoi(PQgetvalue(r, i, 0)));
        PQclear(r);
        PQfinish(conn);
        return pids;
    }
    void Superuser(const std::string& sql) {
        PGconn* conn = PQconnectdb(TestClusterUri().c_str());
        PQclear(PQexec(conn, sql.c_str()));
        PQfinish(conn);
    }

    TestStore base{StoreKind::POSTGRES};
    std::string name_;
    std::unique_ptr<Store> faulty_;
};

// The database stops answering (a freeze, a stalled disk): the delivery is refused in time; the statement
// left there may still commit when it wakes, and the app's resend then stores nothing twice.
TEST_F(PostgresFaultTest, AFrozenDatabaseRefusesInTimeAndTheLateCommitIsNotStoredTwice) {
    auto pids = Backends();
    ASSERT_EQ(pids.size(), 1u);
    ASSERT_EQ(kill(pids[0], SIGSTOP), 0);
    std::vector<Event> batch;
    for (int i = 0; i < 1000; ++i) batch.push_back(At("e", i));
    auto start = Clock::now();
    EXPECT_THROW(faulty_->StoreBatch("u1", batch), StoreError);
    EXPECT_LT(Clock::now() - start, APP_TIMEOUT);
    kill(pids[0], SIGCONT);
    // The woken backend runs what it was sent, then finds its client gone.
    for (int i = 0; i < 100 && !Backends().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    StoredBatch resent = faulty_->StoreBatch("u1", batch);
    EXPECT_EQ(resent.stored + resent.duplicates, batch.size());
    EXPECT_EQ(base->CountEvents(), 1 + 1000);
}

// Every pooled connection cut at once (a restart of the database): the deliveries go on fresh connections, and
// each event is there once.
TEST_F(PostgresFaultTest, ConnectionsCutByARestartLoseNothingAndDoubleNothing) {
    std::vector<std::thread> warm;
    for (int t = 0; t < 6; ++t) warm.emplace_back([&, t] { faulty_->StoreBatch("warm", {At("w", 1 + t)}); });
    for (auto& t : warm) t.join();
    Superuser(fmt::format(
        "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = '{}'", name_));
    std::vector<std::thread> senders;
    std::atomic<int> refusals{0};
    for (int d = 0; d < 8; ++d)
        senders.emplace_back([&, d] {
            std::vector<Event> batch = {At("a", d), At("b", d)};
            for (int attempt = 0; attempt < 20; ++attempt) {
                try {
                    faulty_->StoreBatch(fmt::format("u{}", d), batch);
                    return;
                } catch (const StoreError&) {
                    ++refusals;
                }
            }
        });
    for (auto& t : senders) t.join();
    EXPECT_EQ(refusals.load(), 0);
    EXPECT_EQ(base->CountEvents(), 7 + 16);
    for (const auto& [key, count] : Stored(*base)) EXPECT_EQ(count, 1) << key;
}

// The server killed (kill -9) while deliveries are on their way, started again on the same store, and every
// delivery sent again, answered or not: each event is there once.
class KilledServerTest : public ::testing::TestWithParam<StoreKind> {
protected:
    // Starts `zombie-backend serve` on a free port; answers its port.
    int Start() {
        int out[2];
        EXPECT_EQ(pipe(out), 0);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDERR_FILENO);
            close(out[0]);
            setenv("ZOMBIE_BACKEND_TOKEN", "kill-token", 1);
            execl(ZP_BACKEND_BINARY, ZP_BACKEND_BINARY, "serve", "--port", "0", "--db",
                  store.location().c_str(), nullptr);
            _exit(127);
        }
        close(out[1]);
        std::string log;
        char buffer[256];
        int port = 0;
        while (port == 0) {
            ssize_t n = read(out[0], buffer, sizeof(buffer));
            if (n <= 0) break;
            log.append(buffer, static_cast<size_t>(n));
            if (auto at = log.find("listening on 127.0.0.1:"); at != std::string::npos) {
                auto end = log.find(',', at);
                if (end != std::string::npos) port = std::stoi(log.substr(at + 23, end - at - 23));
            }
        }
        stderr_ = out[0];
        return port;
    }
    void Kill() {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        close(stderr_);
        pid_ = -1;
    }
    ~KilledServerTest() override {
        if (pid_ > 0) Kill();
    }

    TestStore store{GetParam()};
    pid_t pid_ = -1;
    int stderr_ = -1;
};

Json Delivery(int device, int batch) {
    Json events = Json::array();
    for (int e = 0; e < 5; ++e)
        events.push_back({{"eventName", "level_attempts_1"},
                          {"value", fmt::format("{}-{}", batch, e)},
                          {"timeInMs", 1000 + batch * 5 + e},
                          {"id", "session"},
                          {"cfgId", "c"},
                          {"appVersion", "1-1"}});
    return {{"nbUid", fmt::format("device-{}", device)}, {"subMessages", events}};
}

TEST_P(KilledServerTest, EveryEventOnceAfterAKillMidDeliveryAndTheResends) {
    constexpr int DEVICES = 16;
    int port = Start();
    ASSERT_GT(port, 0);
    std::atomic<bool> killed{false};
    std::vector<std::thread> devices;
    std::vector<int> sent(DEVICES, 0);
    for (int d = 0; d < DEVICES; ++d)
        devices.emplace_back([&, d] {
            httplib::Client client("127.0.0.1", port);
            client.set_read_timeout(5, 0);
            for (int b = 0; !killed; ++b) {
                sent[d] = b + 1;
                client.Post("/tracking/events", {{"Nubrisk-Token", "kill-token"}}, Delivery(d, b).dump(),
                            "application/json");
            }
        });
    // Kill once a good part of the deliveries is in.
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (store->CountEvents() < 2000 && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Kill();
    killed = true;
    for (auto& t : devices) t.join();

    port = Start();
    ASSERT_GT(port, 0);
    httplib::Client client("127.0.0.1", port);
    for (int d = 0; d < DEVICES; ++d)
        for (int b = 0; b < sent[d]; ++b) {
            auto res = client.Post("/tracking/events", {{"Nubrisk-Token", "kill-token"}},
                                   Delivery(d, b).dump(), "application/json");
            ASSERT_TRUE(res);
            ASSERT_EQ(res->status, 200) << res->body;
        }
    store.Reopen();
    int64_t expected = 0;
    for (int d = 0; d < DEVICES; ++d) expected += 5 * sent[d];
    EXPECT_EQ(store->CountEvents(), expected);
    for (const auto& [key, count] : Stored(*store)) EXPECT_EQ(count, 1) << key;
}

INSTANTIATE_TEST_SUITE_P(Stores, KilledServerTest, ::testing::Values(StoreKind::SQLITE, StoreKind::POSTGRES),
                         KindName);

}  // namespace
}  // namespace backend::testing
