-- PostgreSQL: the dashboard's hourly summaries of the events and the statement-level trigger that keeps them,
-- one pass per delivery over its rows (the transition table). SQLite's layout in PostgreSQL's dialect, with a
-- few more columns. Per hour (time_in_ms / 3600000): each device's sessions with their events; each device's
-- level events by name and level; its last level attempt; per device and level its attempts, its first win and
-- the attempts before that win; per session its advert events. Over all time: each device's last attempt, and
-- per device and level its first hour, first win and the attempts before it. A level event without a value
-- counts as level ''.
-- Deliveries from many connections at once: every summary row but the advert counts belongs to one device, and
-- the trigger first takes a lock on each of the delivery's devices, so one device's deliveries update its rows
-- one after another, each reading what the one before it committed. Event order is (time_in_ms, seq)
-- throughout, as in the aggregates from the events: a delivery that commits later can hold smaller seqs.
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
  SELECT bool_or(((event_name{C} >= 'level_attempts_' AND event_name{C} < 'level_attempts`') OR
                  (event_name{C} >= 'completed_level_' AND event_name{C} < 'completed_level`'))),
    bool_or((event_name{C} IN {adverts})) INTO levels, adverts FROM new_events;
  -- One device's deliveries one after another from here to their commits (any two keys of our own).
  PERFORM pg_advisory_xact_lock(774412, k) FROM (SELECT DISTINCT hashtext(nb_uid) AS k FROM new_events
    ORDER BY 1) d;
  WITH d AS (INSERT INTO sum_device_ids (nb_uid) SELECT DISTINCT nb_uid FROM new_events n
    WHERE (SELECT 1 FROM sum_device_ids d WHERE d.nb_uid = n.nb_uid) IS NULL ORDER BY 1
    ON CONFLICT (nb_uid) DO NOTHING)
  INSERT INTO sum_session_ids (session_id) SELECT DISTINCT session_id FROM new_events n
    WHERE (SELECT 1 FROM sum_session_ids s WHERE s.session_id = n.session_id) IS NULL ORDER BY 1
    ON CONFLICT (session_id) DO NOTHING;
  -- The delivery's summaries in up to three statements, each read after the device's lock: its sessions; its
  -- level events, when it holds any; its advert events, when it holds any.
  INSERT INTO sum_sessions SELECT h, ses, dev, cfg_id, count(*) FROM (
{rows}
    ) b GROUP BY 1, 2, 3, 4
    ON CONFLICT (hour, ses, dev, cfg_id) DO UPDATE SET events = sum_sessions.events + excluded.events;
  IF levels THEN
  -- Counts per key and hour (sum_levels, sum_adverts) are kept with each row's previous hour of the same key,
  -- so that a range counts the keys in it without a distinct count: a row whose previous hour lies before the
  -- range (or that has none) is its key's first there. lk<x>: the delivery's counts; sn<x>: the next stored
  -- row after each new hour takes that hour as its previous one; then the upsert (a new row's previous hour
  -- is the latest before it, stored or delivered).
  -- The first-win summaries (sum_first: per device, level, hour; sum_first_all: per device and level) keep
  -- the attempts, the earliest win, the attempts before it and the latest attempt; sum_first_all also the
  -- last hour of any of its level events (a range after it has none of them). A win earlier than the one kept
  -- takes every attempt when none is later than it (play in order); else its attempts are counted anew from
  -- the stored events (the device's lock makes that count whole). Without a new win the delivery's attempts
  -- before the kept one are added. g<x>: the delivery's groups; m<x>: what moved; then the upserts.
  WITH b AS MATERIALIZED (SELECT * FROM (
{rows}
    ) x WHERE lvl),
  lk1 AS (SELECT h, event_name, level, dev, count(*) AS n FROM b GROUP BY 1, 2, 3, 4),
  sn1 AS (UPDATE sum_levels r SET prev_hour = GREATEST(r.prev_hour, (SELECT max(j.h) FROM lk1 j
      WHERE j.event_name = r.event_name AND j.level = r.level AND j.dev = r.dev AND j.h < r.hour))
    WHERE r.ctid = ANY (ARRAY(SELECT (SELECT s.ctid FROM sum_levels s
        WHERE s.event_name = k.event_name AND s.level = k.level AND s.dev = k.dev AND s.hour > k.h
        ORDER BY s.hour LIMIT 1) FROM lk1 k))
      AND (SELECT 1 FROM lk1 j
        WHERE j.event_name = r.event_name AND j.level = r.level AND j.dev = r.dev AND j.h = r.hour) IS NULL),
  sl AS (INSERT INTO sum_levels (hour, event_name, level, dev, events, prev_hour)
    SELECT k.h, k.event_name, k.level, k.dev, k.n, GREATEST(
      (SELECT max(s.hour) FROM sum_levels s
        WHERE s.event_name = k.event_name AND s.level = k.level AND s.dev = k.dev AND s.hour < k.h),
      (SELECT max(j.h) FROM lk1 j
        WHERE j.event_name = k.event_name AND j.level = k.level AND j.dev = k.dev AND j.h < k.h))
    FROM lk1 k
    ON CONFLICT (event_name, level, dev, hour) DO UPDATE SET events = sum_levels.events + excluded.events,
      prev_hour = excluded.prev_hour),
  la AS (INSERT INTO sum_last SELECT DISTINCT ON (h, dev) h, dev, time_in_ms, seq, value FROM b WHERE att
    ORDER BY h, dev, time_in_ms DESC, seq DESC
    ON CONFLICT (dev, hour) DO UPDATE SET time_in_ms = excluded.time_in_ms, seq = excluded.seq,
      level = excluded.level WHERE (excluded.time_in_ms, excluded.seq) > (sum_last.time_in_ms, sum_last.seq)),
  laa AS (INSERT INTO sum_last_all SELECT DISTINCT ON (dev) dev, time_in_ms, seq, value FROM b WHERE att
    ORDER BY dev, time_in_ms DESC, seq DESC
    ON CONFLICT (dev) DO UPDATE SET time_in_ms = excluded.time_in_ms, seq = excluded.seq,
      level = excluded.level
      WHERE (excluded.time_in_ms, excluded.seq) > (sum_last_all.time_in_ms, sum_last_all.seq)),
  g1 AS (SELECT b.h, b.dev, b.nb_uid, b.level, o.attempts, o.win_ms, o.win_seq, o.early, o.last_ms, o.last_seq,
      min(b.h) AS h0, max(b.h) AS h1, count(*) FILTER (WHERE b.att) AS n,
      count(*) FILTER (WHERE b.att AND (o.win_ms IS NULL OR (b.time_in_ms, b.seq) < (o.win_ms, o.win_seq)))
        AS before_kept,
      min(b.time_in_ms) FILTER (WHERE NOT b.att) AS w_ms,
      (array_agg(b.seq ORDER BY b.time_in_ms, b.seq) FILTER (WHERE NOT b.att))[1] AS w_seq,
      max(b.time_in_ms) FILTER (WHERE b.att) AS a_ms,
      (array_agg(b.seq ORDER BY b.time_in_ms DESC, b.seq DESC) FILTER (WHERE b.att))[1] AS a_seq
    FROM b LEFT JOIN LATERAL (SELECT * FROM sum_first o
      WHERE o.dev = b.dev AND o.level = b.level AND o.hour = b.h LIMIT 1) o ON true
    WHERE b.lvl
    GROUP BY b.h, b.dev, b.nb_uid, b.level, o.attempts, o.win_ms, o.win_seq, o.early, o.last_ms, o.last_seq),
  m1 AS (SELECT *, w_ms IS NOT NULL AND (win_ms IS NULL OR (w_ms, w_seq) < (win_ms, win_seq)) AS moved,
      a_ms IS NOT NULL AND (last_ms IS NULL OR (a_ms, a_seq) > (last_ms, last_seq)) AS later FROM g1),
  g2 AS (SELECT b.dev, b.nb_uid, b.level, o.attempts, o.win_ms, o.win_seq, o.early, o.last_ms, o.last_seq,
      o.first_hour, o.last_hour,
      min(b.h) AS h0, max(b.h) AS h1, count(*) FILTER (WHERE b.att) AS n,
      count(*) FILTER (WHERE b.att AND (o.win_ms IS NULL OR (b.time_in_ms, b.seq) < (o.win_ms, o.win_seq)))
        AS before_kept,
      min(b.time_in_ms) FILTER (WHERE NOT b.att) AS w_ms,
      (array_agg(b.seq ORDER BY b.time_in_ms, b.seq) FILTER (WHERE NOT b.att))[1] AS w_seq,
      max(b.time_in_ms) FILTER (WHERE b.att) AS a_ms,
      (array_agg(b.seq ORDER BY b.time_in_ms DESC, b.seq DESC) FILTER (WHERE b.att))[1] AS a_seq
    FROM b LEFT JOIN LATERAL (SELECT * FROM sum_first_all o
      WHERE o.dev = b.dev AND o.level = b.level LIMIT 1) o ON true
    WHERE b.lvl
    GROUP BY b.dev, b.nb_uid, b.level, o.attempts, o.win_ms, o.win_seq, o.early, o.last_ms, o.last_seq,
      o.first_hour, o.last_hour),
  m2 AS (SELECT *, w_ms IS NOT NULL AND (win_ms IS NULL OR (w_ms, w_seq) < (win_ms, win_seq)) AS moved,
      a_ms IS NOT NULL AND (last_ms IS NULL OR (a_ms, a_seq) > (last_ms, last_seq)) AS later FROM g2),
  f1 AS (INSERT INTO sum_first SELECT h, dev, level, coalesce(attempts, 0) + n,
      CASE WHEN moved THEN w_ms ELSE win_ms END, CASE WHEN moved THEN w_seq ELSE win_seq END,
      CASE WHEN NOT moved THEN coalesce(early, 0) + before_kept
        WHEN CASE WHEN later THEN (a_ms, a_seq) < (w_ms, w_seq)
                  ELSE last_ms IS NULL OR (last_ms, last_seq) < (w_ms, w_seq) END
          THEN coalesce(attempts, 0) + n
        ELSE (SELECT count(*) FROM events e WHERE e.nb_uid = m.nb_uid AND e.time_in_ms >= m.h * 3600000
                AND e.time_in_ms <= m.w_ms AND (e.time_in_ms, e.seq) < (m.w_ms, m.w_seq)
                AND (e.event_name{C} >= 'level_attempts_' AND e.event_name{C} < 'level_attempts`')
                AND coalesce(e.value, '') = m.level) END,
      CASE WHEN later THEN a_ms ELSE last_ms END, CASE WHEN later THEN a_seq ELSE last_seq END
    FROM m1 m
    ON CONFLICT (dev, level, hour) DO UPDATE SET attempts = excluded.attempts, win_ms = excluded.win_ms,
      win_seq = excluded.win_seq, early = excluded.early, last_ms = excluded.last_ms,
      last_seq = excluded.last_seq)
  INSERT INTO sum_first_all SELECT dev, level, LEAST(first_hour, h0), coalesce(attempts, 0) + n,
      CASE WHEN moved THEN w_ms ELSE win_ms END, CASE WHEN moved THEN w_seq ELSE win_seq END,
      CASE WHEN NOT moved THEN coalesce(early, 0) + before_kept
        WHEN CASE WHEN later THEN (a_ms, a_seq) < (w_ms, w_seq)
                  ELSE last_ms IS NULL OR (last_ms, last_seq) < (w_ms, w_seq) END
          THEN coalesce(attempts, 0) + n
        ELSE (SELECT count(*) FROM events e WHERE e.nb_uid = m.nb_uid
                AND e.time_in_ms <= m.w_ms AND (e.time_in_ms, e.seq) < (m.w_ms, m.w_seq)
                AND (e.event_name{C} >= 'level_attempts_' AND e.event_name{C} < 'level_attempts`')
                AND coalesce(e.value, '') = m.level) END,
      CASE WHEN later THEN a_ms ELSE last_ms END, CASE WHEN later THEN a_seq ELSE last_seq END,
      GREATEST(last_hour, h1)
    FROM m2 m
    ON CONFLICT (dev, level) DO UPDATE SET first_hour = excluded.first_hour, last_hour = excluded.last_hour,
      attempts = excluded.attempts, win_ms = excluded.win_ms, win_seq = excluded.win_seq,
      early = excluded.early, last_ms = excluded.last_ms, last_seq = excluded.last_seq;
  END IF;
  IF adverts THEN
  -- Sessions belong to one device, but in case one did not: its advert rows one delivery after another too.
  PERFORM pg_advisory_xact_lock(774413, k) FROM (SELECT DISTINCT hashtext(session_id) AS k FROM new_events
    WHERE (event_name{C} IN {adverts}) ORDER BY 1) d;
  WITH lk2 AS (SELECT h, event_name, ses, count(*) AS n FROM (
{rows}
      ) b WHERE adv GROUP BY 1, 2, 3),
  sn2 AS (UPDATE sum_adverts r SET prev_hour = GREATEST(r.prev_hour, (SELECT max(j.h) FROM lk2 j
      WHERE j.event_name = r.event_name AND j.ses = r.ses AND j.h < r.hour))
    WHERE r.ctid = ANY (ARRAY(SELECT (SELECT s.ctid FROM sum_adverts s
        WHERE s.event_name = k.event_name AND s.ses = k.ses AND s.hour > k.h ORDER BY s.hour LIMIT 1)
        FROM lk2 k))
      AND (SELECT 1 FROM lk2 j WHERE j.event_name = r.event_name AND j.ses = r.ses AND j.h = r.hour) IS NULL)
  INSERT INTO sum_adverts (hour, event_name, ses, events, prev_hour)
    SELECT k.h, k.event_name, k.ses, k.n, GREATEST(
      (SELECT max(s.hour) FROM sum_adverts s WHERE s.event_name = k.event_name AND s.ses = k.ses AND s.hour < k.h),
      (SELECT max(j.h) FROM lk2 j WHERE j.event_name = k.event_name AND j.ses = k.ses AND j.h < k.h))
    FROM lk2 k
    ON CONFLICT (event_name, ses, hour) DO UPDATE SET events = sum_adverts.events + excluded.events,
      prev_hour = excluded.prev_hour;
  END IF;
  RETURN NULL;
END
$fn$;
CREATE OR REPLACE TRIGGER events_summaries AFTER INSERT ON events REFERENCING NEW TABLE AS new_events
  FOR EACH STATEMENT EXECUTE FUNCTION sum_events_inserted();
