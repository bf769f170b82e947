// The dashboard's SQL texts (backend/sql/), picked per store and filled in. Level events are told by their name prefix
// ("level_attempts_<index>", "completed_level_<index>"); a range on the name (the prefix up to the character
// after '_') lets the name index find them. {C} becomes PostgreSQL's byte-order collation, which that index is
// built with; SQLite compares bytes already.
#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "backend/SqlNames.h"
#include "backend/Store.h"
#include "sdk/EventsDef.h"

namespace backend {

// The SQL texts of backend/sql/ (SqlFiles.cpp is generated from them).
const std::map<std::string, std::string>& SqlFiles();

namespace {

using Nubrisk::SDK::EventsDef;

constexpr const char* RANGE = "time_in_ms >= $1 AND time_in_ms < $2";
// The same range, kept from choosing the time index: the queries that pick events by name read the name index
// (which holds the time too), far fewer rows than the whole range.
constexpr const char* NAMED_RANGE = "+time_in_ms >= $1 AND +time_in_ms < $2";
constexpr const char* ATTEMPTS = "(event_name{C} >= 'level_attempts_' AND event_name{C} < 'level_attempts`')";
constexpr const char* POSTGRES_COLLATION = " COLLATE \"C\"";
constexpr const char* COMPLETIONS =
    "(event_name{C} >= 'completed_level_' AND event_name{C} < 'completed_level`')";

// `file` of backend/sql/ with each "{name}" of `values` filled in ({C} is left to DashboardSql).
std::string Filled(const std::string& file, const std::vector<std::pair<std::string, std::string>>& values) {
    std::string sql = SqlFiles().at(file);
    for (const auto& [name, value] : values) {
        const std::string mark = std::string("{") + name + "}";
        for (size_t at = sql.find(mark); at != std::string::npos; at = sql.find(mark, at + value.size()))
            sql.replace(at, mark.size(), value);
    }
    return sql;
}

// The aggregates counted from the events themselves.
std::string Text(DashboardQuery query) {
    static const std::map<DashboardQuery, const char*> FILES = {
        {DashboardQuery::HOURS, "events-hours.sql"},
        {DashboardQuery::TOTALS, "events-totals.sql"},
        {DashboardQuery::LEVEL_COUNTS, "events-level-counts.sql"},
        {DashboardQuery::FIRST_WIN, "events-first-win.sql"},
        {DashboardQuery::LAST_LEVELS, "events-last-levels.sql"},
        {DashboardQuery::ADVERTS, "events-adverts.sql"},
        {DashboardQuery::CROSS_PROMO, "events-cross-promo.sql"},
        {DashboardQuery::CONFIG_DEVICES, "events-config-devices.sql"},
        {DashboardQuery::PUBLICATIONS, "publications.sql"},
        {DashboardQuery::PUSH_PLATFORMS, "push-platforms.sql"},
    };
    const bool byName = query == DashboardQuery::LEVEL_COUNTS || query == DashboardQuery::FIRST_WIN ||
                        query == DashboardQuery::LAST_LEVELS || query == DashboardQuery::ADVERTS ||
                        query == DashboardQuery::CROSS_PROMO;
    return Filled(FILES.at(query), {{"range", byName ? NAMED_RANGE : RANGE},
                                    {"attempts", ATTEMPTS},
                                    {"completions", COMPLETIONS},
                                    {"adverts", SqlNameList(EventsDef::ADVERTS)}});
}

// `sql` without its comment lines: a comment would swallow the rest of a line once filled into another text.
std::string WithoutComments(const std::string& sql) {
    std::string text;
    for (size_t at = 0; at < sql.size();) {
        size_t end = std::min(sql.find('\n', at), sql.size());
        const std::string_view line(sql.data() + at, end - at);
        const size_t start = line.find_first_not_of(' ');
        if (start != std::string_view::npos && line.substr(start, 2) != "--") text.append(line).append("\n");
        at = end + 1;
    }
    return text;
}

// The stores read hourly summaries (kept with every stored event, see DashboardSummaries) for the range's
// whole hours and the events themselves only for the part hours at its two ends, so an answer reads a few
// rows per device instead of every event. The summaries name devices and sessions by small integer ids
// (sum_device_ids, sum_session_ids): counting distinct integers is several times faster than 32-character
// texts. `file` of backend/sql/ with the hour bounds, the id lookups and `more` filled in.
std::string SummaryRead(const std::string& file, bool postgres,
                        std::vector<std::pair<std::string, std::string>> more = {}) {
    const std::string lo = "(($1 + 3599999) / 3600000)";  // first whole hour
    const std::string hi = "($2 / 3600000)";              // end of the whole hours
    std::vector<std::pair<std::string, std::string>> values = {
        {"sessions", WithoutComments(SqlFiles().at("summary-sessions.sql"))}};
    values.insert(values.end(), more.begin(), more.end());
    values.insert(values.end(),
                  {{"lo_ms", "(" + lo + " * 3600000)"},
                   {"hi_ms", "(" + hi + " * 3600000)"},
                   {"lo", lo},
                   {"hi", hi},
                   {"least", postgres ? "LEAST" : "min"},
                   {"greatest", postgres ? "GREATEST" : "max"},
                   // The ids of an event row's device and session (every stored event's are there).
                   {"dev", "(SELECT id FROM sum_device_ids WHERE nb_uid = events.nb_uid)"},
                   {"ses", "(SELECT id FROM sum_session_ids WHERE session_id = events.session_id)"},
                   {"attempts", ATTEMPTS},
                   {"completions", COMPLETIONS},
                   {"levels", std::string("(") + ATTEMPTS + " OR " + COMPLETIONS + ")"},
                   {"adverts", SqlNameList(EventsDef::ADVERTS)},
                   {"C", postgres ? POSTGRES_COLLATION : ""}});
    return WithoutComments(Filled(file, values));
}

// SQLite's level counts of the level events `names` picks.
std::string LevelCounts(const std::string& names) {
    std::string byTime = names;  // the part hours are found by time, not by the name index
    for (size_t at = byTime.find("event_name"); at != std::string::npos;
         at = byTime.find("event_name", at + 11))
        byTime.insert(at, "+");
    return SummaryRead("sqlite-summary-level-counts.sql", false,
                       {{"names_by_time", byTime}, {"names", names}});
}

// SQLite's advert counts of the names in `names` (a parenthesised list).
std::string Adverts(const std::string& names) {
    return SummaryRead("sqlite-summary-adverts.sql", false, {{"names", names}});
}

std::string SummaryText(DashboardQuery query, bool postgres) {
    switch (query) {
        case DashboardQuery::HOURS:
            return SummaryRead("summary-hours.sql", postgres);
        case DashboardQuery::TOTALS:
            return SummaryRead("summary-totals.sql", postgres);
        case DashboardQuery::CONFIG_DEVICES:
            return SummaryRead("summary-config-devices.sql", postgres);
        default:
            break;
    }
    if (postgres) {
        switch (query) {
            case DashboardQuery::ADVERTS:
                return SummaryRead("pg-summary-adverts.sql", true);
            case DashboardQuery::LEVEL_COUNTS:
                return SummaryRead("pg-summary-level-counts.sql", true);
            case DashboardQuery::LAST_LEVELS:
                return SummaryRead("pg-summary-last-levels.sql", true);
            case DashboardQuery::FIRST_WIN:
                return SummaryRead("pg-summary-first-win.sql", true);
            default:
                return "";  // read from the events themselves
        }
    }
    switch (query) {
        case DashboardQuery::ADVERTS:
            return Adverts(SqlNameList(EventsDef::ADVERTS));
        case DashboardQuery::LEVEL_COUNTS:
            return LevelCounts(std::string("(") + ATTEMPTS + " OR " + COMPLETIONS + ")");
        case DashboardQuery::LAST_LEVELS:
            return SummaryRead("sqlite-summary-last-levels.sql", false);
        case DashboardQuery::FIRST_WIN:
            return SummaryRead("sqlite-summary-first-win.sql", false);
        default:
            return "";  // read from the events themselves
    }
}

}  // namespace

std::string DashboardSql(DashboardQuery query, bool postgres, bool fromEvents) {
    std::string sql = fromEvents ? Text(query) : SummaryText(query, postgres);
    if (sql.empty()) sql = Text(query);
    const std::string mark = "{C}";
    const std::string collation = postgres ? POSTGRES_COLLATION : "";
    for (size_t at = sql.find(mark); at != std::string::npos; at = sql.find(mark, at + collation.size()))
        sql.replace(at, mark.size(), collation);
    return sql;
}

std::vector<std::string> DashboardSqlParts(DashboardQuery query) {
    // The level and advert counts read the most rows; their event names lie apart in the summaries' keys.
    if (query == DashboardQuery::LEVEL_COUNTS) return {LevelCounts(ATTEMPTS), LevelCounts(COMPLETIONS)};
    if (query == DashboardQuery::ADVERTS)
        return {Adverts(SqlNameList(EventsDef::INTERSTITIALS)),
                Adverts(SqlNameList(EventsDef::REWARDED_VIDEOS))};
    return {DashboardSql(query, false)};
}

const char* DashboardSummaries() {
    static const std::string sql =
        Filled("sqlite-summaries.sql", {{"adverts", SqlNameList(EventsDef::ADVERTS)}});
    return sql.c_str();
}

const char* DashboardGroupSummaries() {
    static const std::string sql =
        Filled("sqlite-group-summaries.sql", {{"adverts", SqlNameList(EventsDef::ADVERTS)}});
    return sql.c_str();
}

const char* DashboardSummariesVersion() {
    return "6";
}

const char* DashboardBackfill() {
    // The summaries, made anew from the stored events (a store from a backend with other summaries or none).
    static const std::string sql =
        SqlFiles().at("sqlite-drop-summaries.sql") + DashboardSummaries() + "\n" +
        Filled("sqlite-backfill.sql",
               {{"version", DashboardSummariesVersion()}, {"adverts", SqlNameList(EventsDef::ADVERTS)}});
    return sql.c_str();
}

const char* PostgresDashboardSummaries() {
    static const std::string sql =
        Filled("pg-summaries.sql", {{"rows", WithoutComments(SqlFiles().at("pg-delivery-rows.sql"))},
                                    {"adverts", SqlNameList(EventsDef::ADVERTS)},
                                    {"C", POSTGRES_COLLATION}});
    return sql.c_str();
}

const char* PostgresDashboardSummariesVersion() {
    return "4";
}

const char* PostgresDashboardBackfill() {
    static const std::string sql = Filled(
        "pg-backfill.sql",
        {{"summaries", PostgresDashboardSummaries()},
         {"events_with_ids",
          "(SELECT e.*, d.id AS dev, s.id AS ses FROM events e JOIN sum_device_ids d ON d.nb_uid = e.nb_uid "
          "JOIN sum_session_ids s ON s.session_id = e.session_id) ev"},
         {"levels", std::string("(") + ATTEMPTS + " OR " + COMPLETIONS + ")"},
         {"attempts", ATTEMPTS},
         {"completions", COMPLETIONS},
         {"adverts", SqlNameList(EventsDef::ADVERTS)},
         {"version", PostgresDashboardSummariesVersion()},
         {"C", POSTGRES_COLLATION}});
    return sql.c_str();
}

const char* DashboardIndexes(bool postgres) {
    // Time first for the whole-range counts (covering: no table reads); name first for the level, advert and
    // campaign events.
    return postgres
               ? "CREATE INDEX IF NOT EXISTS events_time ON events (time_in_ms, nb_uid, session_id, cfg_id);"
                 "CREATE INDEX IF NOT EXISTS events_name ON events ((event_name COLLATE \"C\"), time_in_ms, "
                 "value, nb_uid, session_id);"
               : "CREATE INDEX IF NOT EXISTS events_time ON events (time_in_ms, nb_uid, session_id, cfg_id);"
                 "CREATE INDEX IF NOT EXISTS events_name ON events (event_name, time_in_ms, value, nb_uid, "
                 "session_id);";
}

}  // namespace backend
