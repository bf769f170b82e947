// The dashboard's aggregation, in SQL both stores understand. Level events are told by their name prefix
// ("level_attempts_<index>", "completed_level_<index>"); a range on the name (the prefix up to the character
// after '_') lets the name index find them. {C} becomes PostgreSQL's byte-order collation, which that index is
// built with; SQLite compares bytes already.
#include <string>

#include "backend/Store.h"

namespace backend {
namespace {

constexpr const char* RANGE = "time_in_ms >= $1 AND time_in_ms < $2";
// The same range, kept from choosing the time index: the queries that pick events by name read the name index
// (which holds the time too), far fewer rows than the whole range.
constexpr const char* NAMED_RANGE = "+time_in_ms >= $1 AND +time_in_ms < $2";
constexpr const char* ATTEMPTS = "(event_name{C} >= 'level_attempts_' AND event_name{C} < 'level_attempts`')";
constexpr const char* COMPLETIONS =
    "(event_name{C} >= 'completed_level_' AND event_name{C} < 'completed_level`')";

std::string Text(DashboardQuery query) {
    std::string attempts = ATTEMPTS, completions = COMPLETIONS;
    const bool byName = query == DashboardQuery::LEVEL_COUNTS || query == DashboardQuery::FIRST_WIN ||
                        query == DashboardQuery::LAST_LEVELS || query == DashboardQuery::ADVERTS ||
                        query == DashboardQuery::CROSS_PROMO;
    std::string range = byName ? NAMED_RANGE : RANGE;
    switch (query) {
        case DashboardQuery::HOURS:
            return "SELECT time_in_ms / 3600000 AS h, count(*), count(DISTINCT nb_uid), "
                   "count(DISTINCT session_id) FROM events WHERE " +
                   range + " GROUP BY h ORDER BY h";
        case DashboardQuery::TOTALS:
            return "SELECT count(*), count(DISTINCT nb_uid), count(DISTINCT session_id) FROM events WHERE " +
                   range;
        case DashboardQuery::LEVEL_COUNTS:
            return "SELECT event_name, value, count(*), count(DISTINCT nb_uid) FROM events WHERE (" +
                   attempts + " OR " + completions + ") AND " + range + " GROUP BY event_name, value";
        case DashboardQuery::FIRST_WIN:
            // One pass over the level events of each device and level in time order: the attempts counted up
            // to its first completion; then the median per level, the middle one or the mean of the middle two.
            return "WITH marked AS (SELECT nb_uid, value AS level, time_in_ms, seq, CASE WHEN " +
                   completions + " THEN 1 ELSE 0 END AS win FROM events WHERE (" + attempts + " OR " +
                   completions + ") AND " + range +
                   "), "
                   "runs AS (SELECT level, win, "
                   "sum(1 - win) OVER w AS n, sum(win) OVER w AS wins FROM marked "
                   "WINDOW w AS (PARTITION BY nb_uid, level ORDER BY time_in_ms, seq ROWS UNBOUNDED "
                   "PRECEDING)), "
                   "tries AS (SELECT level, n FROM runs WHERE win = 1 AND wins = 1), "
                   "ranked AS (SELECT level, n, row_number() OVER (PARTITION BY level ORDER BY n) AS r, "
                   "count(*) OVER (PARTITION BY level) AS c FROM tries) "
                   "SELECT level, sum(n) * 1.0 / count(*) FROM ranked WHERE r = (c + 1) / 2 OR r = (c + 2) / "
                   "2 "
                   "GROUP BY level";
        case DashboardQuery::LAST_LEVELS:
            return "SELECT level, count(*) FROM (SELECT value AS level, row_number() OVER (PARTITION BY "
                   "nb_uid "
                   "ORDER BY time_in_ms DESC, seq DESC) AS r FROM events WHERE " +
                   attempts + " AND " + range + ") last WHERE r = 1 GROUP BY level";
        case DashboardQuery::ADVERTS:
            return "SELECT event_name, count(*), count(DISTINCT session_id) FROM events WHERE event_name{C} "
                   "IN "
                   "('impression_interstitial', 'clicked_interstitial', 'loaded_interstitial', "
                   "'closed_interstitial', 'loaded_rewarded_video', 'impression_rewarded_video', "
                   "'clicked_rewarded_video', 'closed_rewarded_video', 'video_reward_received') AND " +
                   range + " GROUP BY event_name";
        case DashboardQuery::CROSS_PROMO:
            return "SELECT value, event_name, count(*) FROM events WHERE event_name{C} IN "
                   "('impression_cross_promo', 'clicked_cross_promo') AND " +
                   range + " GROUP BY value, event_name";
        case DashboardQuery::CONFIG_DEVICES:
            return "SELECT cfg_id, count(DISTINCT nb_uid), count(*) FROM events WHERE " + range +
                   " GROUP BY cfg_id ORDER BY cfg_id";
        case DashboardQuery::PUBLICATIONS:
            return "SELECT cfg_id, bundle_id, min_build, max_build, published_ms FROM publications "
                   "WHERE $1 <= $2 ORDER BY seq DESC LIMIT 500";
        case DashboardQuery::PUSH_PLATFORMS:
            return "SELECT platform, count(*), max(updated_ms) FROM push_registrations WHERE $1 <= $2 "
                   "GROUP BY platform ORDER BY platform";
    }
    return "";
}

}  // namespace

std::string DashboardSql(DashboardQuery query, bool postgres) {
    std::string sql = Text(query);
    const std::string mark = "{C}";
    const std::string collation = postgres ? " COLLATE \"C\"" : "";
    for (size_t at = sql.find(mark); at != std::string::npos; at = sql.find(mark, at + collation.size()))
        sql.replace(at, mark.size(), collation);
    return sql;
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
