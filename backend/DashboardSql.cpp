// The dashboard's aggregation, in SQL both stores understand. Level events are told by their name prefix
// ("level_attempts_<index>", "completed_level_<index>"); a range on the name (the prefix up to the character
// after '_') lets the name index find them. {C} becomes PostgreSQL's byte-order collation, which that index is
// built with; SQLite compares bytes already.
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
constexpr const char* COMPLETIONS =
    "(event_name{C} >= 'completed_level_' AND event_name{C} < 'completed_level`')";

// `file` of backend/sql/ with each "{name}" of `values` filled in ({C} is left to DashboardSql).
std::string Filled(const std::string& file,
                   std::initializer_list<std::pair<const char*, std::string>> values) {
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

// SQLite reads hourly summaries (kept by triggers on every insert, see DashboardSummaries) for the range's
// whole hours and the events themselves only for the part hours at its two ends, so an answer reads a few
// rows per device instead of every event. The summaries name devices and sessions by small integer ids
// (sum_device_ids, sum_session_ids): counting distinct integers is several times faster than 32-character
// texts.
constexpr const char* LO = "(($1 + 3599999) / 3600000)";  // first whole hour
constexpr const char* HI = "($2 / 3600000)";              // end of the whole hours
constexpr const char* LEVEL_NAMES =
    "((event_name >= 'level_attempts_' AND event_name < 'level_attempts`') OR (event_name >= "
    "'completed_level_' AND event_name < 'completed_level`'))";
// The ids of an event row's device and session (every stored event's are there: the trigger adds them).
constexpr const char* DEV = "(SELECT id FROM sum_device_ids WHERE nb_uid = events.nb_uid)";
constexpr const char* SES = "(SELECT id FROM sum_session_ids WHERE session_id = events.session_id)";

// The events of the part hours: [from, first whole hour) and [end of the whole hours, to).
std::string Edges(const std::string& columns, const std::string& where) {
    std::string lo = std::string("(") + LO + " * 3600000)", hi = std::string("(") + HI + " * 3600000)";
    std::string extra = where.empty() ? "" : " AND " + where;
    return "SELECT " + columns + " FROM events WHERE time_in_ms >= $1 AND time_in_ms < min($2, " + lo + ")" +
           extra + " UNION ALL SELECT " + columns + " FROM events WHERE time_in_ms >= max($1, " + lo + ", " +
           hi + ") AND time_in_ms < $2" + extra;
}

std::string Hours(const std::string& table) {
    return std::string(" FROM ") + table + " WHERE hour >= " + LO + " AND hour < " + HI;
}

// A condition on event_name kept from choosing the name index: the part hours are found by time.
std::string ByTime(std::string condition) {
    for (size_t at = condition.find("event_name"); at != std::string::npos;
         at = condition.find("event_name", at + 11))
        condition.insert(at, "+");
    return condition;
}

// Attempts and completions per level name, of the level events `names` picks. A device whose events of a
// level all lie in the whole hours counts from its one row in sum_levels_all; only the others (events before
// or after them too) read their hours (a level none of them played then shows no row). A device seen only in the part hours counts once more, unless the
// whole hours hold it too.
std::string LevelCounts(const std::string& names) {
    const std::string lo = LO, hi = HI;
    const std::string hours =
        "FROM sum_levels h WHERE h.event_name = a.event_name AND h.level = a.level AND "
        "h.dev = a.dev AND h.hour >= " +
        lo + " AND h.hour < " + hi;
    const std::string fast = "a.first_hour >= " + lo + " AND a.last_hour < " + hi;
    return "SELECT event_name, level, sum(n), sum(d) FROM (SELECT event_name, level, sum(CASE WHEN " + fast +
           " THEN events ELSE (SELECT coalesce(sum(h.events), 0) " + hours + ") END) AS n, sum(CASE WHEN " +
           fast + " THEN 1 ELSE EXISTS (SELECT 1 " + hours + ") END) AS d FROM sum_levels_all a WHERE " +
           names + " AND a.last_hour >= " + lo + " AND a.first_hour < " + hi +
           " GROUP BY event_name, level UNION ALL SELECT event_name, level, count(*), count(DISTINCT CASE "
           "WHEN "
           "NOT EXISTS (SELECT 1 FROM sum_levels s WHERE s.event_name = e.event_name AND s.level = e.level "
           "AND "
           "s.dev = e.dev AND s.hour >= " +
           lo + " AND s.hour < " + hi + ") THEN dev END) FROM (" +
           Edges(std::string("event_name, coalesce(value, '') AS level, ") + DEV + " AS dev", ByTime(names)) +
           ") e GROUP BY event_name, level) GROUP BY event_name, level HAVING sum(n) > 0";
}

// Events and sessions per advert event, of the names in `names` (a parenthesised list).
std::string Adverts(const std::string& names) {
    // As the level counts: a session seen only in the part hours counts once more.
    return std::string(
               "SELECT event_name, sum(n), sum(d) FROM (SELECT event_name, sum(events) AS n, count(DISTINCT "
               "ses) "
               "AS d") +
           Hours("sum_adverts") + " AND event_name IN " + names +
           " GROUP BY event_name UNION ALL SELECT event_name, count(*), count(DISTINCT CASE WHEN NOT EXISTS "
           "(SELECT 1 FROM sum_adverts s WHERE s.event_name = e.event_name AND s.ses = e.ses AND s.hour >= " +
           LO + " AND s.hour < " + HI + ") THEN ses END) FROM (" +
           Edges(std::string("event_name, ") + SES + " AS ses", "event_name IN " + names) +
           ") e GROUP BY event_name) GROUP BY event_name";
}

std::string SummaryText(DashboardQuery query) {
    const std::string dev = DEV, ses = SES;
    const std::string sessions = "(SELECT hour AS h, dev, ses, cfg_id, events AS n" + Hours("sum_sessions") +
                                 " UNION ALL " +
                                 Edges("time_in_ms / 3600000, " + dev + ", " + ses + ", cfg_id, 1", "") + ")";
    const std::string attempts = "(event_name >= 'level_attempts_' AND event_name < 'level_attempts`')";
    const std::string completions = "(event_name >= 'completed_level_' AND event_name < 'completed_level`')";
    switch (query) {
        case DashboardQuery::HOURS:
            return "SELECT h, sum(n), count(DISTINCT dev), count(DISTINCT ses) FROM " + sessions +
                   " GROUP BY h ORDER BY h";
        case DashboardQuery::TOTALS:
            return "SELECT coalesce(sum(n), 0), count(DISTINCT dev), count(DISTINCT ses) FROM " + sessions;
        case DashboardQuery::ADVERTS:
            return Adverts(SqlNameList(EventsDef::ADVERTS));
        case DashboardQuery::CONFIG_DEVICES:
            return "SELECT cfg_id, count(DISTINCT dev), sum(n) FROM " + sessions +
                   " GROUP BY cfg_id ORDER BY cfg_id";
        case DashboardQuery::LEVEL_COUNTS:
            return LevelCounts(LEVEL_NAMES);
        case DashboardQuery::LAST_LEVELS: {
            // A device whose last attempt ever lies in the whole hours counts there (sum_last_all); the few
            // others (last attempt after them, or before them but not before the range) from the hours and part
            // hours. SQLite's max()
            // takes the other columns from its row; the part hours give one row per device.
            const std::string whole =
                std::string("time_in_ms >= ") + LO + " * 3600000 AND time_in_ms < " + HI + " * 3600000";
            return "WITH slow AS (SELECT dev FROM sum_last_all WHERE NOT (" + whole +
                   ") AND time_in_ms >= $1) SELECT level, sum(c) FROM (SELECT level, count(*) AS c FROM "
                   "sum_last_all WHERE " +
                   whole +
                   " GROUP BY level UNION ALL SELECT level, count(*) FROM (SELECT dev, max(t), level FROM "
                   "(SELECT s.dev, time_in_ms AS t, level FROM slow s CROSS JOIN sum_last l ON l.dev = s.dev "
                   "AND l.hour >= " +
                   LO + " AND l.hour < " + HI +
                   " UNION ALL SELECT dev, t, level FROM (SELECT dev, time_in_ms AS t, value AS level, "
                   "row_number() OVER (PARTITION BY dev ORDER BY time_in_ms DESC, seq DESC) AS r FROM (" +
                   Edges(dev + " AS dev, time_in_ms, seq, value",
                         attempts +
                             " AND nb_uid IN (SELECT d.nb_uid FROM slow JOIN sum_device_ids d ON d.id = "
                             "slow.dev)") +
                   ")) WHERE r = 1) GROUP BY dev) GROUP BY level) GROUP BY level";
        }
        case DashboardQuery::FIRST_WIN: {
            // Per device and level, three stretches in time order: the part hour before the whole hours
            // (low = 1), the whole hours, the part hour after. The attempts up to the first win are those of
            // the stretches before the first one holding a win plus that one's before its win; in the whole
            // hours, the attempts of the hours before the first winning hour plus that hour's before its win.
            // The median comes from the count of devices per level and number of attempts.
            // A device and level whose events before its first win ever and that win all lie in the whole
            // hours (sum_first_all) counts that win's attempts; only the others need the hours.
            const std::string lo = std::string("(") + LO + " * 3600000)";
            const std::string fast =
                std::string("first_hour >= ") + LO + " AND win_ms < " + HI + " * 3600000";
            const std::string before =
                std::string(
                    "(SELECT sum(CASE WHEN f.hour < sg.wh THEN f.attempts ELSE f.early END) FROM "
                    "sum_first f WHERE f.dev = sg.dev AND f.level = sg.level AND f.hour >= ") +
                LO + " AND f.hour <= sg.wh)";
            return "WITH e AS (" +
                   Edges(dev +
                             " AS dev, coalesce(value, '') AS level, time_in_ms AS t, seq AS s, CASE WHEN " +
                             attempts + " THEN 1 ELSE 0 END AS a, CASE WHEN " + completions +
                             " THEN 1 ELSE 0 END AS w, time_in_ms < " + lo + " AS low",
                         LEVEL_NAMES) +
                   "), "
                   "er AS (SELECT dev, level, low, a, w, sum(w) OVER x AS wins, sum(a) OVER x - a AS "
                   "prior "
                   "FROM e WINDOW x AS (PARTITION BY dev, level, low ORDER BY t, s ROWS UNBOUNDED "
                   "PRECEDING)), "
                   "eg AS (SELECT dev, level, low, sum(a) AS a, max(w) AS w, max(CASE WHEN w = 1 AND wins "
                   "= 1 THEN prior END) AS b FROM er GROUP BY dev, level, low), "
                   "slow AS (SELECT dev, level FROM sum_first_all WHERE win_ms IS NOT NULL AND NOT (" +
                   fast +
                   ") AND last_hour >= $1 / 3600000), "
                   "sg AS (SELECT f.dev, f.level, sum(attempts) AS a, min(CASE WHEN win_ms IS NOT NULL "
                   "THEN hour END) AS wh FROM slow CROSS JOIN sum_first f ON f.dev = slow.dev AND f.level = "
                   "slow.level AND f.hour >= " +
                   LO + " AND f.hour < " + HI +
                   " GROUP BY f.dev, f.level), "
                   "tries AS (SELECT sg.level, CASE WHEN l.w = 1 THEN l.b WHEN sg.wh IS NOT NULL THEN "
                   "coalesce(l.a, 0) + " +
                   before +
                   " WHEN u.w = 1 THEN coalesce(l.a, 0) + sg.a + u.b END AS n FROM sg "
                   "LEFT JOIN eg l ON l.dev = sg.dev AND l.level = sg.level AND l.low = 1 "
                   "LEFT JOIN eg u ON u.dev = sg.dev AND u.level = sg.level AND u.low = 0 "
                   "UNION ALL SELECT level, CASE WHEN max(CASE WHEN low = 1 THEN w END) = 1 THEN max(CASE "
                   "WHEN low = 1 THEN b END) WHEN max(CASE WHEN low = 0 THEN w END) = 1 THEN "
                   "coalesce(sum(CASE WHEN low = 1 THEN a END), 0) + max(CASE WHEN low = 0 THEN b END) END "
                   "FROM eg WHERE NOT EXISTS (SELECT 1 FROM sum_first f WHERE f.dev = eg.dev AND f.level = "
                   "eg.level AND f.hour >= " +
                   LO + " AND f.hour < " + HI +
                   ") GROUP BY dev, level), "
                   "hist AS (SELECT level, n, sum(c) AS c FROM (SELECT level, early AS n, count(*) AS c FROM "
                   "sum_first_all WHERE win_ms IS NOT NULL AND " +
                   fast +
                   " GROUP BY level, early UNION ALL SELECT level, n, count(*) FROM tries WHERE n IS NOT "
                   "NULL GROUP BY level, n) GROUP BY level, n), "
                   "cum AS (SELECT level, n, c, sum(c) OVER (PARTITION BY level ORDER BY n ROWS UNBOUNDED "
                   "PRECEDING) AS upto, sum(c) OVER (PARTITION BY level) AS total FROM hist) "
                   "SELECT level, (max(CASE WHEN upto - c < (total + 1) / 2 AND (total + 1) / 2 <= upto THEN "
                   "n END) + max(CASE WHEN upto - c < (total + 2) / 2 AND (total + 2) / 2 <= upto THEN n "
                   "END)) * 0.5 FROM cum GROUP BY level";
        }
        default:
            return Text(query);
    }
}

}  // namespace

std::string DashboardSql(DashboardQuery query, bool postgres, bool fromEvents) {
    std::string sql = fromEvents ? Text(query) : postgres ? PostgresDashboardSql(query) : SummaryText(query);
    if (sql.empty()) sql = Text(query);
    const std::string mark = "{C}";
    const std::string collation = postgres ? " COLLATE \"C\"" : "";
    for (size_t at = sql.find(mark); at != std::string::npos; at = sql.find(mark, at + collation.size()))
        sql.replace(at, mark.size(), collation);
    return sql;
}

std::vector<std::string> DashboardSqlParts(DashboardQuery query) {
    // The level and advert counts read the most rows; their event names lie apart in the summaries' keys.
    if (query == DashboardQuery::LEVEL_COUNTS)
        return {LevelCounts("(event_name >= 'level_attempts_' AND event_name < 'level_attempts`')"),
                LevelCounts("(event_name >= 'completed_level_' AND event_name < 'completed_level`')")};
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
