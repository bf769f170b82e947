-- SQLite: the summaries of sqlite-summaries.sql brought up to date with the events one group commit stored
-- (seq > ?1, inside its transaction), one statement per summary over the whole group instead of a trigger's
-- dozen per event. The rows come out as if each event had been added alone in seq order: ids in order of first
-- appearance, the last attempt and the first win by (time_in_ms, seq), and `early` the attempts before the
-- first win in that order.
-- Known ones are passed over first, so only new ones are sorted. NOT INDEXED: the group's rows by seq, not a
-- walk of the whole device index for its order.
INSERT INTO sum_device_ids (nb_uid) SELECT nb_uid FROM events e NOT INDEXED WHERE seq > ?1
  AND NOT EXISTS (SELECT 1 FROM sum_device_ids d WHERE d.nb_uid = e.nb_uid)
  GROUP BY nb_uid ORDER BY min(seq) ON CONFLICT DO NOTHING;
INSERT INTO sum_session_ids (session_id) SELECT session_id FROM events e NOT INDEXED WHERE seq > ?1
  AND NOT EXISTS (SELECT 1 FROM sum_session_ids s WHERE s.session_id = e.session_id)
  GROUP BY session_id ORDER BY min(seq) ON CONFLICT DO NOTHING;
-- The group's events with their ids, hour and kind (1 attempt, 2 win, 3 advert, 0 other).
INSERT INTO temp.group_events SELECT e.seq, e.time_in_ms / 3600000, d.id, s.id, e.event_name,
  coalesce(e.value, ''), e.value, e.time_in_ms, e.cfg_id, e.nb_uid,
  CASE WHEN e.event_name >= 'level_attempts_' AND e.event_name < 'level_attempts`' THEN 1
    WHEN e.event_name >= 'completed_level_' AND e.event_name < 'completed_level`' THEN 2
    WHEN e.event_name IN {adverts} THEN 3 ELSE 0 END
  FROM events e CROSS JOIN sum_device_ids d ON d.nb_uid = e.nb_uid
    CROSS JOIN sum_session_ids s ON s.session_id = e.session_id
  WHERE e.seq > ?1;
INSERT INTO sum_sessions SELECT hour, ses, dev, cfg_id, count(*) FROM temp.group_events WHERE true
  GROUP BY hour, ses, dev, cfg_id
  ON CONFLICT DO UPDATE SET events = events + excluded.events;
INSERT INTO sum_levels SELECT hour, dev, event_name, level, count(*) FROM temp.group_events WHERE kind IN (1, 2)
  GROUP BY hour, dev, event_name, level
  ON CONFLICT DO UPDATE SET events = events + excluded.events;
INSERT INTO sum_levels_all SELECT dev, event_name, level, min(hour), max(hour), count(*) FROM temp.group_events
  WHERE kind IN (1, 2) GROUP BY dev, event_name, level
  ON CONFLICT DO UPDATE SET first_hour = min(first_hour, excluded.first_hour),
    last_hour = max(last_hour, excluded.last_hour), events = events + excluded.events;
-- A stored last attempt of the same millisecond has the smaller seq: the group's one replaces it.
INSERT INTO sum_last SELECT hour, dev, t, seq, value FROM (SELECT hour, dev, t, seq, value,
    row_number() OVER (PARTITION BY hour, dev ORDER BY t DESC, seq DESC) AS r
    FROM temp.group_events WHERE kind = 1) WHERE r = 1
  ON CONFLICT DO UPDATE SET time_in_ms = excluded.time_in_ms, seq = excluded.seq, level = excluded.level
  WHERE excluded.time_in_ms >= time_in_ms;
INSERT INTO sum_last_all SELECT dev, t, seq, value FROM (SELECT dev, t, seq, value,
    row_number() OVER (PARTITION BY dev ORDER BY t DESC, seq DESC) AS r
    FROM temp.group_events WHERE kind = 1) WHERE r = 1
  ON CONFLICT DO UPDATE SET time_in_ms = excluded.time_in_ms, seq = excluded.seq, level = excluded.level
  WHERE excluded.time_in_ms >= time_in_ms;
-- Per device, level and hour: the group's attempts, its first win (wt) and its attempts before that win (by
-- the running count of wins in (time_in_ms, seq) order). Beside the stored row (o): a group's win before the
-- stored one (or the first) counts the stored attempts up to it from the events; otherwise the stored win stays
-- and the group's attempts before it are added.
WITH k AS (SELECT hour, dev, level, nb_uid, kind, t, seq,
    sum(kind = 2) OVER (PARTITION BY hour, dev, level ORDER BY t, seq ROWS UNBOUNDED PRECEDING) AS wins
    FROM temp.group_events WHERE kind IN (1, 2)),
g AS (SELECT hour, dev, level, nb_uid, sum(kind = 1) AS a, min(CASE WHEN kind = 2 THEN t END) AS wt,
        sum(kind = 1 AND wins = 0) AS early_new
      FROM k GROUP BY hour, dev, level)
INSERT INTO sum_first SELECT g.hour, g.dev, g.level, coalesce(o.attempts, 0) + g.a,
  CASE WHEN g.wt IS NOT NULL AND (o.win_ms IS NULL OR g.wt < o.win_ms) THEN g.wt ELSE o.win_ms END,
  CASE WHEN o.dev IS NULL THEN g.early_new
    WHEN g.wt IS NOT NULL AND (o.win_ms IS NULL OR g.wt < o.win_ms) THEN g.early_new + (
      SELECT count(*) FROM events e WHERE e.nb_uid = g.nb_uid AND e.time_in_ms >= g.hour * 3600000
        AND e.time_in_ms <= g.wt AND e.seq <= ?1
        AND e.event_name >= 'level_attempts_' AND e.event_name < 'level_attempts`'
        AND coalesce(e.value, '') = g.level)
    WHEN o.win_ms IS NULL THEN o.early + g.a
    ELSE o.early + (SELECT count(*) FROM k WHERE k.hour = g.hour AND k.dev = g.dev AND k.level = g.level
                      AND k.kind = 1 AND k.t < o.win_ms) END
  FROM g LEFT JOIN sum_first o ON o.dev = g.dev AND o.level = g.level AND o.hour = g.hour WHERE true
  ON CONFLICT DO UPDATE SET attempts = excluded.attempts, win_ms = excluded.win_ms, early = excluded.early;
-- The same over all time, per device and level, with its first and last hour.
WITH k AS (SELECT hour, dev, level, nb_uid, kind, t, seq,
    sum(kind = 2) OVER (PARTITION BY dev, level ORDER BY t, seq ROWS UNBOUNDED PRECEDING) AS wins
    FROM temp.group_events WHERE kind IN (1, 2)),
g AS (SELECT dev, level, nb_uid, min(hour) AS first_hour, max(hour) AS last_hour, sum(kind = 1) AS a,
        min(CASE WHEN kind = 2 THEN t END) AS wt, sum(kind = 1 AND wins = 0) AS early_new
      FROM k GROUP BY dev, level)
INSERT INTO sum_first_all SELECT g.dev, g.level, min(g.first_hour, coalesce(o.first_hour, g.first_hour)),
  max(g.last_hour, coalesce(o.last_hour, g.last_hour)),
  CASE WHEN g.wt IS NOT NULL AND (o.win_ms IS NULL OR g.wt < o.win_ms) THEN g.wt ELSE o.win_ms END,
  CASE WHEN o.dev IS NULL THEN g.early_new
    WHEN g.wt IS NOT NULL AND (o.win_ms IS NULL OR g.wt < o.win_ms) THEN g.early_new + (
      SELECT count(*) FROM events e WHERE e.nb_uid = g.nb_uid AND e.time_in_ms <= g.wt AND e.seq <= ?1
        AND e.event_name >= 'level_attempts_' AND e.event_name < 'level_attempts`'
        AND coalesce(e.value, '') = g.level)
    WHEN o.win_ms IS NULL THEN o.early + g.a
    ELSE o.early + (SELECT count(*) FROM k WHERE k.dev = g.dev AND k.level = g.level AND k.kind = 1
                      AND k.t < o.win_ms) END
  FROM g LEFT JOIN sum_first_all o ON o.dev = g.dev AND o.level = g.level WHERE true
  ON CONFLICT DO UPDATE SET first_hour = excluded.first_hour, last_hour = excluded.last_hour,
    win_ms = excluded.win_ms, early = excluded.early;
INSERT INTO sum_adverts SELECT event_name, ses, hour, count(*) FROM temp.group_events WHERE kind = 3
  GROUP BY event_name, ses, hour
  ON CONFLICT DO UPDATE SET events = events + excluded.events;
DELETE FROM temp.group_events;
