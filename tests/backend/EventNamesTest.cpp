// The backend's SQL and seed name events from the app's one table of them: a name spelt otherwise in SQL
// would silently count nothing.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "backend/Seed.h"
#include "sdk/EventsDef.h"
#include "tests/backend/TestStores.h"

namespace backend::testing {
namespace {

using Nubrisk::SDK::EventsDef;

// Every SQL text of the dashboard and its summaries, on both stores.
std::vector<std::string> AllSql() {
    std::vector<std::string> texts = {DashboardSummaries(),        DashboardGroupSummaries(),
                                      DashboardBackfill(),         PostgresDashboardSummaries(),
                                      PostgresDashboardBackfill(), DashboardIndexes(false),
                                      DashboardIndexes(true)};
    // Walks the enumerators by number and so relies on PUSH_PLATFORMS being the last: a query
    // added after it would not be checked until this bound moves.
    for (int q = 0; q <= static_cast<int>(DashboardQuery::PUSH_PLATFORMS); ++q) {
        auto query = static_cast<DashboardQuery>(q);
        for (bool postgres : {false, true})
            for (bool fromEvents : {false, true}) texts.push_back(DashboardSql(query, postgres, fromEvents));
        // The parts are searched on their own as well as in the full texts.
        for (const std::string& part : DashboardSqlParts(query)) texts.push_back(part);
    }
    return texts;
}

bool IsEventName(const std::string& name) {
    for (std::string_view known : EventsDef::ALL)
        if (name == known) return true;
    return false;
}

TEST(EventNamesTest, TheSqlNamesOnlyEventsOfTheTableAndEveryAdvertOne) {
    // The SQL's other quoted words: settings and catalogue names.
    const std::set<std::string> notEvents = {"",       "_",        "dashboard_summaries", "newest_build",
                                             "events", "event_key"};
    std::set<std::string> adverts;
    // Takes quoted words of lower-case letters, underscores and backticks, the empty one included.
    // A literal with a digit, a capital or a space is not matched and so not checked.
    const std::regex quoted("'([a-z_`]*)'");
    for (const std::string& sql : AllSql()) {
        for (auto it = std::sregex_iterator(sql.begin(), sql.end(), quoted); it != std::sregex_iterator();
             ++it) {
            std::string word = (*it)[1];
            if (notEvents.contains(word)) continue;
            // Level events are read as name ranges: "level_attempts_" up to "level_attempts`".
            bool levelRange = false;
            // In ASCII the backtick comes right after the underscore, so the range from
            // "level_attempts_" up to "level_attempts`" holds exactly the names with that prefix.
            // Both bounds are built from the table, so a misspelt one falls through to the check
            // below.
            for (std::string_view level : EventsDef::PER_LEVEL)
                levelRange |= word == std::string(level) + "_" || word == std::string(level) + "`";
            if (levelRange) continue;
            EXPECT_TRUE(IsEventName(word)) << "'" << word << "' is no event name of the table";
            // An unknown word was reported just above; leaving it out keeps it from failing the
            // comparison of the sets a second time.
            if (IsEventName(word)) adverts.insert(word);
        }
    }
    std::set<std::string> expected(EventsDef::ADVERTS.begin(), EventsDef::ADVERTS.end());
    expected.insert(std::string(EventsDef::IMPRESSION_CROSS_PROMO));
    expected.insert(std::string(EventsDef::CLICKED_CROSS_PROMO));
    // Equality works both ways: an advert event of the table that no SQL text mentions fails here
    // too.
    EXPECT_EQ(adverts, expected);
}

TEST(EventNamesTest, TheSeedPlaysOnlyNamesOfTheTable) {
    TestStore store(StoreKind::SQLITE);
    SeedSettings settings;
    settings.devices = 40;
    settings.days = 2;
    settings.untilMs = 1'767'225'600'000;
    settings.levels = {"A_1", "B_1"};
    Seed(*store, settings);
    std::set<std::string> names;
    for (const StoredEvent& e : store->Events()) {
        std::string name = e.event.eventName;
        // The table holds level events without their number, so "level_attempts_1" is cut to
        // "level_attempts" before it is looked up.
        for (std::string_view level : EventsDef::PER_LEVEL)
            if (name.starts_with(std::string(level) + "_")) name = level;
        names.insert(name);
    }
    // With no events at all the loop below would check nothing and pass.
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) EXPECT_TRUE(IsEventName(name)) << name;
}

}  // namespace
}  // namespace backend::testing
