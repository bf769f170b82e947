// SQLite answers the dashboard from hourly summaries kept by a trigger; these checks hold them to the same
// aggregates counted from the events themselves (the store-independent SQL that PostgreSQL runs), over ranges
// that start and end inside hours, with deliveries arriving out of time order, and after the summaries are
// made anew from the events at start.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>

#include <fmt/format.h>

#include "backend/Seed.h"
#include "tests/backend/TestStores.h"

namespace backend::testing {
namespace {

constexpr int64_t H = 3600000;
const int64_t UNTIL = 480000 * H;

// The aggregate counted from the events, sorted, each row as one text.
std::vector<std::string> FromEvents(const std::string& path, DashboardQuery query, int64_t from, int64_t to) {
    std::string sql = DashboardSql(query, true);
    for (size_t at; (at = sql.find(" COLLATE \"C\"")) != std::string::npos;) sql.erase(at, 12);
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    if (int at = sqlite3_bind_parameter_index(statement, "$1")) sqlite3_bind_int64(statement, at, from);
    if (int at = sqlite3_bind_parameter_index(statement, "$2")) sqlite3_bind_int64(statement, at, to);
    std::vector<std::string> rows;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        std::string row;
        for (int c = 0; c < sqlite3_column_count(statement); ++c) {
            auto text = sqlite3_column_text(statement, c);
            row += (text ? reinterpret_cast<const char*>(text) : "NULL") + std::string("|");
        }
        rows.push_back(row);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    std::sort(rows.begin(), rows.end());
    return rows;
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
// stored, attempts after and before a stored win in its hour, two attempts in the same millisecond.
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
}

void ExpectSameAnswers(TestStore& store) {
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
            EXPECT_EQ(FromStore(*store, query, range[0], range[1]),
                      FromEvents(store.location(), query, range[0], range[1]))
                << "query " << static_cast<int>(query) << " range " << range[0] << " " << range[1];
}

TEST(DashboardSummaryTest, KeptSummariesAnswerAsTheEvents) {
    TestStore store(StoreKind::SQLITE);
    Play(*store);
    ASSERT_FALSE(FromStore(*store, DashboardQuery::FIRST_WIN, 0, UNTIL + H).empty());
    ExpectSameAnswers(store);
}

TEST(DashboardSummaryTest, SummariesMadeAnewAtStartAnswerAsTheEvents) {
    TestStore store(StoreKind::SQLITE);
    Play(*store);
    // As a store from a backend without the summaries: none kept, no version.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(store.location().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(db,
                     "DROP TRIGGER events_summaries; DELETE FROM sum_sessions; DELETE FROM sum_first_all; "
                     "DELETE FROM settings WHERE name = 'dashboard_summaries'",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);
    store.Reopen();
    ExpectSameAnswers(store);
    // And they are kept again from there on.
    store->StoreBatch("later", {At("level_attempts_1", "A", UNTIL - 2 * H, "z1"),
                                At("completed_level_1", "A", UNTIL - 2 * H + 1, "z1")});
    ExpectSameAnswers(store);
}

}  // namespace
}  // namespace backend::testing
