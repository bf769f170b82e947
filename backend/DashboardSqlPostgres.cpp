// PostgreSQL's hourly summaries of the events (their reads are backend/sql/pg-summary-*.sql): SQLite's layout
// in PostgreSQL's dialect, with a few more columns. A statement-level trigger keeps
// them, one pass per delivery over its rows (the transition table). Deliveries from many connections at once:
// every summary row but the advert counts belongs to one device, and the trigger first takes a lock on each of
// the delivery's devices, so one device's deliveries update its rows one after another, each reading what the
// one before it committed. Event order is (time_in_ms, seq) throughout, as in the aggregates from the events:
// a delivery that commits later can hold smaller seqs.
#include <string>
#include <vector>

#include "backend/SqlNames.h"
#include "backend/Store.h"
#include "sdk/EventsDef.h"

namespace backend {
namespace {

using Nubrisk::SDK::EventsDef;

// The name ranges in byte order (the events' name index is built so); `e` names the events' row.
std::string IsAttempt(const std::string& e) {
    return "(" + e + "event_name COLLATE \"C\" >= 'level_attempts_' AND " + e +
           "event_name COLLATE \"C\" < 'level_attempts`')";
}
std::string IsCompletion(const std::string& e) {
    return "(" + e + "event_name COLLATE \"C\" >= 'completed_level_' AND " + e +
           "event_name COLLATE \"C\" < 'completed_level`')";
}
std::string IsLevel(const std::string& e) {
    return "(" + IsAttempt(e) + " OR " + IsCompletion(e) + ")";
}

std::string IsAdvert(const std::string& e) {
    return "(" + e + "event_name COLLATE \"C\" IN " + SqlNameList(EventsDef::ADVERTS) + ")";
}

// A delivery's rows as the trigger works with them: hour, device and session ids, what kind of event.
std::string Batch() {
    return "SELECT n.nb_uid, n.event_name, n.value, coalesce(n.value, '') AS level, n.time_in_ms, n.seq, "
           "n.cfg_id, n.time_in_ms / 3600000 AS h, (SELECT id FROM sum_device_ids WHERE nb_uid = n.nb_uid) "
           "AS "
           "dev, (SELECT id FROM sum_session_ids WHERE session_id = n.session_id) AS ses, " +
           IsAttempt("n.") + " AS att, " + IsLevel("n.") + " AS lvl, " + IsAdvert("n.") +
           " AS adv FROM new_events n";
}

// Upserts the first-win summary of a delivery's level events (`b`): per key (sum_first: device, level, hour;
// sum_first_all: device, level) the attempts, the earliest win, the attempts before it and the latest attempt;
// sum_first_all also the last hour of any of its level events (a range after it has none of them).
// A win earlier than the one kept takes every attempt when none is later than it (play in order); else its
// attempts are counted anew from the stored events (the device's lock makes that count whole). Without a new
// win the delivery's attempts before the kept one are added. Two parts of one WITH: the delivery's groups
// `g<x>` and `m<x>`, then the upsert (`insert`).
std::string FirstWins(bool perHour, const std::string& x, bool insert) {
    const std::string table = perHour ? "sum_first" : "sum_first_all";
    if (!insert) {
        const std::string key = perHour ? "b.h, b.dev, b.nb_uid, b.level" : "b.dev, b.nb_uid, b.level";
        const std::string kept =
            std::string("o.attempts, o.win_ms, o.win_seq, o.early, o.last_ms, o.last_seq") +
            (perHour ? "" : ", o.first_hour, o.last_hour");
        return "g" + x + " AS (SELECT " + key + ", " + kept +
               ", min(b.h) AS h0, max(b.h) AS h1, count(*) FILTER (WHERE b.att) AS n, count(*) FILTER (WHERE "
               "b.att AND "
               "(o.win_ms IS NULL OR (b.time_in_ms, b.seq) < (o.win_ms, o.win_seq))) AS before_kept, "
               "min(b.time_in_ms) FILTER (WHERE NOT b.att) AS w_ms, "
               "(array_agg(b.seq ORDER BY b.time_in_ms, b.seq) FILTER (WHERE NOT b.att))[1] AS w_seq, "
               "max(b.time_in_ms) FILTER (WHERE b.att) AS a_ms, "
               "(array_agg(b.seq ORDER BY b.time_in_ms DESC, b.seq DESC) FILTER (WHERE b.att))[1] AS a_seq "
               "FROM b LEFT JOIN LATERAL (SELECT * FROM " +
               table + " o WHERE o.dev = b.dev AND o.level = b.level" + (perHour ? " AND o.hour = b.h" : "") +
               " LIMIT 1) o ON true WHERE b.lvl GROUP BY " + key + ", " + kept + "), m" + x +
               " AS (SELECT *, w_ms IS NOT NULL AND (win_ms IS NULL OR (w_ms, w_seq) < (win_ms, win_seq)) AS "
               "moved, a_ms IS NOT NULL AND (last_ms IS NULL OR (a_ms, a_seq) > (last_ms, last_seq)) AS "
               "later "
               "FROM g" +
               x + ")";
    }
    const std::string since = perHour ? " AND e.time_in_ms >= m.h * 3600000" : "";
    return "INSERT INTO " + table + " SELECT " +
           (perHour ? "h, dev, level" : "dev, level, LEAST(first_hour, h0)") +
           ", coalesce(attempts, 0) + n, CASE WHEN moved THEN w_ms ELSE win_ms END, "
           "CASE WHEN moved THEN w_seq ELSE win_seq END, "
           "CASE WHEN NOT moved THEN coalesce(early, 0) + before_kept "
           "WHEN CASE WHEN later THEN (a_ms, a_seq) < (w_ms, w_seq) ELSE last_ms IS NULL OR (last_ms, "
           "last_seq) < (w_ms, w_seq) END THEN coalesce(attempts, 0) + n "
           "ELSE (SELECT count(*) FROM events e WHERE e.nb_uid = m.nb_uid" +
           since + " AND e.time_in_ms <= m.w_ms AND (e.time_in_ms, e.seq) < (m.w_ms, m.w_seq) AND " +
           IsAttempt("e.") +
           " AND coalesce(e.value, '') = m.level) END, "
           "CASE WHEN later THEN a_ms ELSE last_ms END, CASE WHEN later THEN a_seq ELSE last_seq END" +
           (perHour ? "" : ", GREATEST(last_hour, h1)") + " FROM m" + x + " m ON CONFLICT (" +
           (perHour ? "dev, level, hour" : "dev, level") + ") DO UPDATE SET " +
           (perHour ? "" : "first_hour = excluded.first_hour, last_hour = excluded.last_hour, ") +
           "attempts = excluded.attempts, win_ms = excluded.win_ms, win_seq = excluded.win_seq, "
           "early = excluded.early, last_ms = excluded.last_ms, last_seq = excluded.last_seq";
}

// Counts per key and hour (`table`: hour, the key's columns, events, prev_hour) kept with each row's previous
// hour of the same key, so that a range counts the keys in it without a distinct count: a row whose previous
// hour lies before the range (or that has none) is its key's first there. `rows` gives the delivery's counts
// (h, the key's columns, n). Two parts of one WITH: `lk<x>` and `sn<x>` (the next stored row after each new
// hour takes that hour as its previous one), then the upsert (`insert`; a new row's previous hour is the
// latest before it, stored or delivered).
std::string HourRows(const std::string& table, const std::vector<std::string>& key, const std::string& x,
                     const std::string& rows, bool insert) {
    auto same = [&](const std::string& a, const std::string& b) {
        std::string match;
        for (const std::string& column : key)
            match += (match.empty() ? "" : " AND ") + a + "." + column + " = " + b + "." + column;
        return match;
    };
    std::string columns, delivered;
    for (const std::string& column : key) {
        columns += (columns.empty() ? "" : ", ") + column;
        delivered += ", k." + column;
    }
    if (insert)
        return "INSERT INTO " + table + " (hour, " + columns + ", events, prev_hour) SELECT k.h" + delivered +
               ", k.n, GREATEST((SELECT max(s.hour) FROM " + table + " s WHERE " + same("s", "k") +
               " AND s.hour < k.h), (SELECT max(j.h) FROM lk" + x + " j WHERE " + same("j", "k") +
               " AND j.h < k.h)) FROM lk" + x + " k ON CONFLICT (" + columns +
               ", hour) DO UPDATE SET events = " + table +
               ".events + excluded.events, prev_hour = excluded.prev_hour";
    return "lk" + x + " AS (" + rows + "), sn" + x + " AS (UPDATE " + table +
           " r SET prev_hour = GREATEST(r.prev_hour, (SELECT max(j.h) FROM lk" + x + " j WHERE " +
           same("j", "r") + " AND j.h < r.hour)) WHERE r.ctid = ANY (ARRAY(SELECT (SELECT s.ctid FROM " +
           table + " s WHERE " + same("s", "k") + " AND s.hour > k.h ORDER BY s.hour LIMIT 1) FROM lk" + x +
           " k)) AND (SELECT 1 FROM lk" + x + " j WHERE " + same("j", "r") + " AND j.h = r.hour) IS NULL)";
}

// A delivery's summaries in up to three statements, each read after the device's lock: its sessions; its
// level events, when it holds any (most statements of one WITH); its advert events, when it holds any.
std::string Upserts() {
    return R"sql(INSERT INTO sum_sessions SELECT h, ses, dev, cfg_id, count(*) FROM ()sql" + Batch() +
           R"sql() b GROUP BY 1, 2, 3, 4
    ON CONFLICT (hour, ses, dev, cfg_id) DO UPDATE SET events = sum_sessions.events + excluded.events;
  IF levels THEN
  WITH b AS MATERIALIZED (SELECT * FROM ()sql" +
           Batch() + R"sql() x WHERE lvl),
  )sql" +
           HourRows("sum_levels", {"event_name", "level", "dev"}, "1",
                    "SELECT h, event_name, level, dev, count(*) AS n FROM b GROUP BY 1, 2, 3, 4", false) +
           ",\n  sl AS (" + HourRows("sum_levels", {"event_name", "level", "dev"}, "1", "", true) + R"sql(),
  la AS (INSERT INTO sum_last SELECT DISTINCT ON (h, dev) h, dev, time_in_ms, seq, value FROM b WHERE att
    ORDER BY h, dev, time_in_ms DESC, seq DESC
    ON CONFLICT (dev, hour) DO UPDATE SET time_in_ms = excluded.time_in_ms, seq = excluded.seq,
      level = excluded.level WHERE (excluded.time_in_ms, excluded.seq) > (sum_last.time_in_ms, sum_last.seq)),
  laa AS (INSERT INTO sum_last_all SELECT DISTINCT ON (dev) dev, time_in_ms, seq, value FROM b WHERE att
    ORDER BY dev, time_in_ms DESC, seq DESC
    ON CONFLICT (dev) DO UPDATE SET time_in_ms = excluded.time_in_ms, seq = excluded.seq,
      level = excluded.level
      WHERE (excluded.time_in_ms, excluded.seq) > (sum_last_all.time_in_ms, sum_last_all.seq)),
  )sql" + FirstWins(true, "1", false) +
           ",\n  " + FirstWins(false, "2", false) + ",\n  f1 AS (" + FirstWins(true, "1", true) + ")\n  " +
           FirstWins(false, "2", true) + R"sql(;
  END IF;
  IF adverts THEN
  -- Sessions belong to one device, but in case one did not: its advert rows one delivery after another too.
  PERFORM pg_advisory_xact_lock(774413, k) FROM (SELECT DISTINCT hashtext(session_id) AS k FROM new_events
    WHERE )sql" +
           IsAdvert("") + R"sql( ORDER BY 1) d;
  WITH )sql" +
           HourRows(
               "sum_adverts", {"event_name", "ses"}, "2",
               "SELECT h, event_name, ses, count(*) AS n FROM (" + Batch() + ") b WHERE adv GROUP BY 1, 2, 3",
               false) +
           "\n  " + HourRows("sum_adverts", {"event_name", "ses"}, "2", "", true) + R"sql(;
  END IF;)sql";
}

std::string Summaries() {
    // Per hour (time_in_ms / 3600000): each device's sessions with their events; each device's level events
    // by name and level; its last level attempt; per device and level its attempts, its first win and the
    // attempts before that win; per session its advert events. Over all time: each device's last attempt, and
    // per device and level its first hour, first win and the attempts before it. A level event without a
    // value counts as level ''.
    return std::string(R"sql(
CREATE TABLE IF NOT EXISTS sum_device_ids (id BIGSERIAL PRIMARY KEY, nb_uid TEXT NOT NULL UNIQUE);
CREATE TABLE IF NOT EXISTS sum_session_ids (id BIGSERIAL PRIMARY KEY, session_id TEXT NOT NULL UNIQUE);
CREATE TABLE IF NOT EXISTS sum_sessions (hour BIGINT NOT NULL, ses BIGINT NOT NULL, dev BIGINT NOT NULL,
  cfg_id TEXT NOT NULL, events BIGINT NOT NULL, PRIMARY KEY (hour, ses, dev, cfg_id));
CREATE TABLE IF NOT EXISTS sum_levels (hour BIGINT NOT NULL, dev BIGINT NOT NULL, event_name TEXT NOT NULL,
  level TEXT NOT NULL, events BIGINT NOT NULL, prev_hour BIGINT, PRIMARY KEY (event_name, level, dev, hour));
CREATE TABLE IF NOT EXISTS sum_last (hour BIGINT NOT NULL, dev BIGINT NOT NULL, time_in_ms BIGINT NOT NULL,
  seq BIGINT NOT NULL, level TEXT, PRIMARY KEY (dev, hour));
CREATE TABLE IF NOT EXISTS sum_first (hour BIGINT NOT NULL, dev BIGINT NOT NULL, level TEXT NOT NULL,
  attempts BIGINT NOT NULL, win_ms BIGINT, win_seq BIGINT, early BIGINT NOT NULL, last_ms BIGINT,
  last_seq BIGINT, PRIMARY KEY (dev, level, hour));
CREATE TABLE IF NOT EXISTS sum_last_all (dev BIGINT PRIMARY KEY, time_in_ms BIGINT NOT NULL, seq BIGINT NOT NULL,
  level TEXT);
CREATE TABLE IF NOT EXISTS sum_first_all (dev BIGINT NOT NULL, level TEXT NOT NULL, first_hour BIGINT NOT NULL,
  attempts BIGINT NOT NULL, win_ms BIGINT, win_seq BIGINT, early BIGINT NOT NULL, last_ms BIGINT,
  last_seq BIGINT, last_hour BIGINT NOT NULL, PRIMARY KEY (dev, level));
CREATE INDEX IF NOT EXISTS sum_first_all_wins ON sum_first_all (level, early, first_hour, win_ms, last_hour)
  WHERE win_ms IS NOT NULL;
CREATE TABLE IF NOT EXISTS sum_adverts (event_name TEXT NOT NULL, ses BIGINT NOT NULL, hour BIGINT NOT NULL,
  events BIGINT NOT NULL, prev_hour BIGINT, PRIMARY KEY (event_name, ses, hour));
CREATE INDEX IF NOT EXISTS events_device ON events (nb_uid, time_in_ms);
-- Its plans are made once per connection, often while the tables are still empty: every lookup is by key,
-- as a subquery of the delivery's rows (never a join whose order the planner could get wrong).
CREATE OR REPLACE FUNCTION sum_events_inserted() RETURNS trigger LANGUAGE plpgsql SET enable_seqscan = off
AS $fn$
DECLARE
  levels BOOLEAN;
  adverts BOOLEAN;
BEGIN
  SELECT bool_or()sql" +
                       IsLevel("") + "), bool_or(" + IsAdvert("") +
                       R"sql() INTO levels, adverts FROM new_events;
  -- One device's deliveries one after another from here to their commits (any two keys of our own).
  PERFORM pg_advisory_xact_lock(774412, k) FROM (SELECT DISTINCT hashtext(nb_uid) AS k FROM new_events
    ORDER BY 1) d;
  WITH d AS (INSERT INTO sum_device_ids (nb_uid) SELECT DISTINCT nb_uid FROM new_events n
    WHERE (SELECT 1 FROM sum_device_ids d WHERE d.nb_uid = n.nb_uid) IS NULL ORDER BY 1
    ON CONFLICT (nb_uid) DO NOTHING)
  INSERT INTO sum_session_ids (session_id) SELECT DISTINCT session_id FROM new_events n
    WHERE (SELECT 1 FROM sum_session_ids s WHERE s.session_id = n.session_id) IS NULL ORDER BY 1
    ON CONFLICT (session_id) DO NOTHING;
  )sql") + Upserts() +
           R"sql(
  RETURN NULL;
END
$fn$;
CREATE OR REPLACE TRIGGER events_summaries AFTER INSERT ON events REFERENCING NEW TABLE AS new_events
  FOR EACH STATEMENT EXECUTE FUNCTION sum_events_inserted();
)sql";
}

// The stored events with their device and session ids.
constexpr const char* EV =
    "(SELECT e.*, d.id AS dev, s.id AS ses FROM events e JOIN sum_device_ids d ON d.nb_uid = e.nb_uid "
    "JOIN sum_session_ids s ON s.session_id = e.session_id) ev";

std::string FirstWinsFromEvents(bool perHour) {
    const std::string by = perHour ? "h, dev, lvl" : "dev, lvl";
    return std::string("SELECT ") + (perHour ? "h, dev, lvl" : "dev, lvl, min(t) / 3600000") +
           ", sum(1 - win), min(CASE WHEN win = 1 THEN t END), "
           "(array_agg(seq ORDER BY t, seq) FILTER (WHERE win = 1))[1], "
           "sum(CASE WHEN win = 0 AND wins = 0 THEN 1 ELSE 0 END), max(CASE WHEN win = 0 THEN t END), "
           "(array_agg(seq ORDER BY t DESC, seq DESC) FILTER (WHERE win = 0))[1]" +
           (perHour ? "" : ", max(t) / 3600000") +
           " FROM (SELECT h, dev, lvl, t, seq, win, sum(win) OVER (PARTITION BY " + by +
           " ORDER BY t, seq ROWS UNBOUNDED PRECEDING) AS wins FROM (SELECT time_in_ms / 3600000 AS h, dev, "
           "coalesce(value, '') AS lvl, time_in_ms AS t, seq, CASE WHEN " +
           IsCompletion("") + " THEN 1 ELSE 0 END AS win FROM " + EV + " WHERE " + IsLevel("") +
           ") x) y GROUP BY " + by;
}

}  // namespace

const char* PostgresDashboardSummariesVersion() {
    return "4";
}

const char* PostgresDashboardSummaries() {
    static const std::string sql = Summaries();
    return sql.c_str();
}

const char* PostgresDashboardBackfill() {
    // Writers wait until the summaries are whole again; the trigger keeps them from there.
    static const std::string sql =
        std::string(R"sql(
LOCK TABLE events IN SHARE ROW EXCLUSIVE MODE;
DROP TRIGGER IF EXISTS events_summaries ON events; DROP FUNCTION IF EXISTS sum_events_inserted();
DROP TABLE IF EXISTS sum_sessions, sum_levels, sum_last, sum_first, sum_last_all, sum_first_all, sum_adverts,
  sum_device_ids, sum_session_ids;
)sql") + Summaries() +
        R"sql(
INSERT INTO sum_device_ids (nb_uid) SELECT DISTINCT nb_uid FROM events ORDER BY 1;
INSERT INTO sum_session_ids (session_id) SELECT DISTINCT session_id FROM events ORDER BY 1;
INSERT INTO sum_sessions SELECT time_in_ms / 3600000, ses, dev, cfg_id, count(*) FROM )sql" +
        EV + R"sql( GROUP BY 1, 2, 3, 4;
INSERT INTO sum_levels SELECT h, dev, event_name, level, n, lag(h) OVER (PARTITION BY event_name, level, dev
  ORDER BY h) FROM (SELECT time_in_ms / 3600000 AS h, dev, event_name, coalesce(value, '') AS level, count(*) AS n
  FROM )sql" +
        EV + " WHERE " + IsLevel("") + R"sql( GROUP BY 1, 2, 3, 4) g;
INSERT INTO sum_adverts SELECT event_name, ses, h, n, lag(h) OVER (PARTITION BY event_name, ses ORDER BY h)
  FROM (SELECT event_name, ses, time_in_ms / 3600000 AS h, count(*) AS n FROM )sql" +
        EV + " WHERE " + IsAdvert("") + R"sql( GROUP BY 1, 2, 3) g;
INSERT INTO sum_last SELECT DISTINCT ON (time_in_ms / 3600000, dev) time_in_ms / 3600000, dev, time_in_ms,
  seq, value FROM )sql" +
        EV + " WHERE " + IsAttempt("") + R"sql( ORDER BY time_in_ms / 3600000, dev, time_in_ms DESC, seq DESC;
INSERT INTO sum_last_all SELECT DISTINCT ON (dev) dev, time_in_ms, seq, value FROM )sql" +
        EV + " WHERE " + IsAttempt("") + R"sql( ORDER BY dev, time_in_ms DESC, seq DESC;
INSERT INTO sum_first )sql" +
        FirstWinsFromEvents(true) + ";\nINSERT INTO sum_first_all " + FirstWinsFromEvents(false) + R"sql(;
ANALYZE sum_device_ids, sum_session_ids, sum_sessions, sum_levels, sum_last, sum_first, sum_last_all,
  sum_first_all, sum_adverts;
INSERT INTO settings VALUES ('dashboard_summaries', ')sql" +
        std::string(PostgresDashboardSummariesVersion()) +
        R"sql(') ON CONFLICT (name) DO UPDATE SET value = excluded.value;
)sql";
    return sql.c_str();
}

}  // namespace backend
