// The stores answer the dashboard from hourly summaries kept with every stored event (by a trigger on
// PostgreSQL, by the group commit on SQLite); these checks hold them to the same aggregates counted from the
// events themselves, over ranges that start and end inside hours, with deliveries arriving out of time order or
// from many connections at once, and after the summaries are made anew from the events at start.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <random>
#include <set>
#include <thread>

#include <fmt/format.h>

#include "backend/Seed.h"
#include "tests/backend/TestStores.h"

namespace backend::testing {
namespace {

constexpr int64_t H = 3600000;
const int64_t UNTIL = 480000 * H;

// The current row as one text: its columns, each followed by '|'.
std::string RowText(sqlite3_stmt* statement) {
    std::string row;
    for (int c = 0; c < sqlite3_column_count(statement); ++c) {
        auto text = sqlite3_column_text(statement, c);
        row += (text ? reinterpret_cast<const char*>(text) : "NULL") + std::string("|");
    }
    return row;
}

// The aggregate counted from the events, sorted, each row as one text.
std::vector<std::string> FromSqliteEvents(const std::string& path, DashboardQuery query, int64_t from,
                                          int64_t to) {
    std::string sql = DashboardSql(query, false, /*fromEvents=*/true);
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    if (int at = sqlite3_bind_parameter_index(statement, "$1")) sqlite3_bind_int64(statement, at, from);
    if (int at = sqlite3_bind_parameter_index(statement, "$2")) sqlite3_bind_int64(statement, at, to);
    std::vector<std::string> rows;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        rows.push_back(RowText(statement));
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    std::sort(rows.begin(), rows.end());
    return rows;
}

std::vector<std::string> FromPostgresEvents(const std::string& uri, DashboardQuery query, int64_t from,
                                            int64_t to) {
    std::string sql = DashboardSql(query, true, /*fromEvents=*/true);
    PGconn* conn = PQconnectdb(uri.c_str());
    EXPECT_EQ(PQstatus(conn), CONNECTION_OK) << PQerrorMessage(conn);
    std::string a = std::to_string(from), b = std::to_string(to);
    const char* values[] = {a.c_str(), b.c_str()};
    const Oid types[] = {20, 20};  // int8
    PGresult* result = PQexecParams(conn, sql.c_str(), 2, types, values, nullptr, nullptr, 0);
    EXPECT_EQ(PQresultStatus(result), PGRES_TUPLES_OK) << PQresultErrorMessage(result);
    std::vector<std::string> rows;
    for (int i = 0; i < PQntuples(result); ++i) {
        std::string row;
        for (int c = 0; c < PQnfields(result); ++c)
            row += (PQgetisnull(result, i, c) ? "NULL" : PQgetvalue(result, i, c)) + std::string("|");
        rows.push_back(row);
    }
    PQclear(result);
    PQfinish(conn);
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Runs statements on the store's database behind its back (as an older backend or an operator would).
void Exec(StoreKind kind, const std::string& location, const std::string& sql) {
    if (kind == StoreKind::SQLITE) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(location.c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    } else {
        PGconn* conn = PQconnectdb(location.c_str());
        ASSERT_EQ(PQstatus(conn), CONNECTION_OK) << PQerrorMessage(conn);
        PGresult* result = PQexec(conn, sql.c_str());
        EXPECT_EQ(PQresultStatus(result), PGRES_COMMAND_OK) << PQresultErrorMessage(result);
        PQclear(result);
        PQfinish(conn);
    }
}

std::vector<std::string> FromStore(Store& store, DashboardQuery query, int64_t from, int64_t to) {
    std::vector<std::string> rows;
    for (const auto& r : store.Dashboard(query, from, to)) {
        std::string row;
        for (const auto& column : r) row += column.value_or("NULL") + "|";
        rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

Event At(const std::string& name, const char* value, int64_t time, const char* session) {
    return {name, value ? std::optional<std::string>(value) : std::nullopt, time, session, "cfg-x", "1.0"};
}

// Seeded play, then deliveries whose events lie before ones stored already: a win earlier than the first one
// stored, attempts after and before a stored win in its hour, two attempts in the same millisecond, a level's
// events hours before the ones stored.
void Play(Store& store) {
    SeedSettings seed;
    seed.devices = 40;
    seed.days = 3;
    seed.untilMs = UNTIL;
    seed.levels = {"A", "B", "C", "D", "E", "F"};
    Seed(store, seed);
    const int64_t t = UNTIL - 30 * H + 1800000;
    store.StoreBatch("late",
                     {At("level_attempts_1", "A", t, "s1"), At("level_attempts_1", "A", t + 1000, "s1"),
                      At("completed_level_1", "A", t + 9000, "s1")});
    store.StoreBatch(
        "late", {At("level_attempts_1", "A", t + 5000, "s2"), At("completed_level_1", "A", t + 4000, "s2"),
                 At("level_attempts_1", "A", t + 500, "s2"), At("level_attempts_1", "A", t + 9500, "s2")});
    store.StoreBatch(
        "late", {At("level_attempts_2", "B", t - H, "s0"), At("level_attempts_2", "B", t - 2 * H, "s0"),
                 At("completed_level_2", "B", t + H, "s3"), At("level_attempts_3", "C", t + H, "s3"),
                 At("level_attempts_3", "D", t + H, "s3"), At("impression_interstitial", nullptr, t, "s2")});
    // A level's and a session's events hours before the hours that hold them already.
    store.StoreBatch(
        "late", {At("level_attempts_1", "A", t - 2 * H, "s4"), At("level_attempts_2", "B", t - 3 * H, "s4"),
                 At("impression_interstitial", nullptr, t - 2 * H, "s2")});
}

class DashboardSummaryTest : public ::testing::TestWithParam<StoreKind> {
protected:
    std::vector<std::string> FromEvents(DashboardQuery query, int64_t from, int64_t to) {
        return GetParam() == StoreKind::SQLITE ? FromSqliteEvents(store.location(), query, from, to)
                                               : FromPostgresEvents(store.location(), query, from, to);
    }

    void ExpectSameAnswers() {
        // Whole hours, hours cut at both ends, inside one hour, across one boundary, everything, nothing.
        const int64_t ranges[][2] = {{UNTIL - 72 * H, UNTIL},
                                     {UNTIL - 50 * H - 1234, UNTIL - 20 * H + 777},
                                     {UNTIL - 30 * H + 5, UNTIL - 30 * H + 1800100},
                                     {UNTIL - 30 * H - 17, UNTIL - 29 * H + 11},
                                     {UNTIL - 31 * H + 1, UNTIL - 28 * H - 1},
                                     {0, UNTIL + 100 * H},
                                     {UNTIL, UNTIL + H}};
        const DashboardQuery queries[] = {DashboardQuery::HOURS,        DashboardQuery::TOTALS,
                                          DashboardQuery::LEVEL_COUNTS, DashboardQuery::FIRST_WIN,
                                          DashboardQuery::LAST_LEVELS,  DashboardQuery::ADVERTS,
                                          DashboardQuery::CROSS_PROMO,  DashboardQuery::CONFIG_DEVICES};
        for (const auto& range : ranges)
            for (DashboardQuery query : queries)
                EXPECT_EQ(FromStore(*store, query, range[0], range[1]), FromEvents(query, range[0], range[1]))
                    << "query " << static_cast<int>(query) << " range " << range[0] << " " << range[1];
    }

    TestStore store{GetParam()};
};

TEST_P(DashboardSummaryTest, KeptSummariesAnswerAsTheEvents) {
    Play(*store);
    ASSERT_FALSE(FromStore(*store, DashboardQuery::FIRST_WIN, 0, UNTIL + H).empty());
    ExpectSameAnswers();
}

TEST_P(DashboardSummaryTest, SummariesMadeAnewAtStartAnswerAsTheEvents) {
    Play(*store);
    // As a store from a backend without the summaries: none kept, no version.
    Exec(GetParam(), store.location(),
         std::string(GetParam() == StoreKind::SQLITE ? "DROP TRIGGER IF EXISTS events_summaries;"
                                                     : "DROP TRIGGER events_summaries ON events;") +
             "DELETE FROM sum_sessions; DELETE FROM sum_first_all; DELETE FROM sum_first; "
             "DELETE FROM settings WHERE name = 'dashboard_summaries'");
    store.Reopen();
    ExpectSameAnswers();
    // And they are kept again from there on.
    store->StoreBatch("later", {At("level_attempts_1", "A", UNTIL - 2 * H, "z1"),
                                At("completed_level_1", "A", UNTIL - 2 * H + 1, "z1")});
    ExpectSameAnswers();
}

// Deliveries of the same two devices from many connections at once, their events out of time order within a
// few hours and often in the same millisecond, some holding wins only. Returns the distinct events sent.
size_t SendConcurrently(Store& store) {
    const int64_t base = UNTIL - 31 * H;
    constexpr int THREADS = 24, DELIVERIES = 30, EVENTS = 6;
    std::vector<std::thread> threads;
    // Events alike in device, session, time, name and value are one event: they count once.
    std::vector<std::set<std::string>> sent(THREADS);
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&, t] {
            std::mt19937 random(t);
            for (int b = 0; b < DELIVERIES; ++b) {
                std::vector<Event> events;
                const std::string session = fmt::format("s{}-{}", t, b % 3);
                const int64_t hour = base + static_cast<int64_t>(random() % 4) * H;
                for (int i = 0; i < EVENTS; ++i) {
                    const int64_t time = hour + static_cast<int64_t>(random() % 61) * 60000;
                    const char* level = random() % 2 ? "A" : "B";
                    const int kind = b % 3 == 0 ? 0 : static_cast<int>(random() % 4);
                    const char* name = kind == 0   ? "completed_level_1"
                                       : kind == 1 ? "impression_interstitial"
                                                   : "level_attempts_1";
                    events.push_back(At(name, kind == 1 ? nullptr : level, time, session.c_str()));
                }
                const std::string device = fmt::format("device-{}", random() % 2);
                for (const Event& e : events)
                    sent[t].insert(fmt::format("{}|{}|{}|{}|{}", device, e.id, e.timeInMs, e.eventName,
                                               e.value.value_or("")));
                store.StoreBatch(device, events);
            }
        });
    }
    for (auto& thread : threads) thread.join();
    std::set<std::string> distinct;
    for (const auto& keys : sent) distinct.insert(keys.begin(), keys.end());
    EXPECT_LT(distinct.size(), size_t(THREADS * DELIVERIES * EVENTS));  // the case of alike events is there
    return distinct.size();
}

// The first wins, last attempts and counts stay those of the events.
TEST_P(DashboardSummaryTest, ConcurrentDeliveriesAnswerAsTheEvents) {
    const size_t distinct = SendConcurrently(*store);
    ASSERT_EQ(store->CountEvents(), static_cast<int64_t>(distinct));
    ExpectSameAnswers();
}

// Every SQLite summary row, devices and sessions by their texts (the ids depend on the order rows were made).
std::vector<std::string> SqliteSummaryRows(const std::string& path) {
    const char* const tables[] = {
        "SELECT hour, (SELECT session_id FROM sum_session_ids WHERE id = ses), {dev}, cfg_id, events "
        "FROM sum_sessions",
        "SELECT hour, {dev}, event_name, level, events FROM sum_levels",
        "SELECT {dev}, event_name, level, first_hour, last_hour, events FROM sum_levels_all",
        "SELECT hour, {dev}, time_in_ms, seq, level FROM sum_last",
        "SELECT hour, {dev}, level, attempts, win_ms, early FROM sum_first",
        "SELECT {dev}, time_in_ms, seq, level FROM sum_last_all",
        "SELECT {dev}, level, first_hour, last_hour, win_ms, early FROM sum_first_all",
        "SELECT event_name, (SELECT session_id FROM sum_session_ids WHERE id = ses), hour, events "
        "FROM sum_adverts"};
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    std::vector<std::string> rows;
    for (std::string sql : tables) {
        if (size_t at = sql.find("{dev}"); at != std::string::npos)
            sql.replace(at, 5, "(SELECT nb_uid FROM sum_device_ids WHERE id = dev)");
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            rows.push_back(sql.substr(sql.rfind(' ') + 1) + ":" + RowText(statement));
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The rows kept delivery by delivery are the very rows made from the events at start, also in a store an
// older backend left with its per-event trigger.
TEST(SqliteSummaryRowsTest, KeptRowsAreThoseMadeFromTheEvents) {
    TestStore store(StoreKind::SQLITE);
    Play(*store);
    Exec(StoreKind::SQLITE, store.location(),
         "CREATE TRIGGER events_summaries AFTER INSERT ON events BEGIN "
         "UPDATE sum_sessions SET events = events + 1000; END");
    store.Reopen();
    SendConcurrently(*store);
    const auto kept = SqliteSummaryRows(store.location());
    ASSERT_GT(kept.size(), 500u);
    Exec(StoreKind::SQLITE, store.location(), "DELETE FROM settings WHERE name = 'dashboard_summaries'");
    store.Reopen();
    EXPECT_EQ(kept, SqliteSummaryRows(store.location()));
}

INSTANTIATE_TEST_SUITE_P(Stores, DashboardSummaryTest,
                         ::testing::Values(StoreKind::SQLITE, StoreKind::POSTGRES), KindName);

}  // namespace
}  // namespace backend::testing
