-- PostgreSQL: the dashboard's summaries made anew from the stored events, trigger included (inside one
-- transaction). Writers wait until the summaries are whole again; the trigger keeps them from there.
-- The events are read joined to their device and session ids.
LOCK TABLE events IN SHARE ROW EXCLUSIVE MODE;
DROP TRIGGER IF EXISTS events_summaries ON events; DROP FUNCTION IF EXISTS sum_events_inserted();
DROP TABLE IF EXISTS sum_sessions, sum_levels, sum_last, sum_first, sum_last_all, sum_first_all, sum_adverts,
  sum_device_ids, sum_session_ids;
{summaries}
INSERT INTO sum_device_ids (nb_uid) SELECT DISTINCT nb_uid FROM events ORDER BY 1;
INSERT INTO sum_session_ids (session_id) SELECT DISTINCT session_id FROM events ORDER BY 1;
INSERT INTO sum_sessions SELECT time_in_ms / 3600000, ses, dev, cfg_id, count(*) FROM {events_with_ids} GROUP BY 1, 2, 3, 4;
INSERT INTO sum_levels SELECT h, dev, event_name, level, n, lag(h) OVER (PARTITION BY event_name, level, dev
  ORDER BY h) FROM (SELECT time_in_ms / 3600000 AS h, dev, event_name, coalesce(value, '') AS level, count(*) AS n
  FROM {events_with_ids} WHERE {levels} GROUP BY 1, 2, 3, 4) g;
INSERT INTO sum_adverts SELECT event_name, ses, h, n, lag(h) OVER (PARTITION BY event_name, ses ORDER BY h)
  FROM (SELECT event_name, ses, time_in_ms / 3600000 AS h, count(*) AS n FROM {events_with_ids}
  WHERE (event_name{C} IN {adverts}) GROUP BY 1, 2, 3) g;
INSERT INTO sum_last SELECT DISTINCT ON (time_in_ms / 3600000, dev) time_in_ms / 3600000, dev, time_in_ms,
  seq, value FROM {events_with_ids} WHERE {attempts} ORDER BY time_in_ms / 3600000, dev, time_in_ms DESC, seq DESC;
INSERT INTO sum_last_all SELECT DISTINCT ON (dev) dev, time_in_ms, seq, value FROM {events_with_ids}
  WHERE {attempts} ORDER BY dev, time_in_ms DESC, seq DESC;
-- Per hour, device and level (sum_first) and per device and level (sum_first_all): attempts, first win (time,
-- seq), attempts before it, last attempt (time, seq); sum_first_all also the first and last hour.
INSERT INTO sum_first SELECT h, dev, lvl, sum(1 - win), min(CASE WHEN win = 1 THEN t END),
    (array_agg(seq ORDER BY t, seq) FILTER (WHERE win = 1))[1], sum(CASE WHEN win = 0 AND wins = 0 THEN 1 ELSE 0 END),
    max(CASE WHEN win = 0 THEN t END), (array_agg(seq ORDER BY t DESC, seq DESC) FILTER (WHERE win = 0))[1]
  FROM (SELECT h, dev, lvl, t, seq, win,
      sum(win) OVER (PARTITION BY h, dev, lvl ORDER BY t, seq ROWS UNBOUNDED PRECEDING) AS wins
    FROM (SELECT time_in_ms / 3600000 AS h, dev, coalesce(value, '') AS lvl, time_in_ms AS t, seq,
        CASE WHEN {completions} THEN 1 ELSE 0 END AS win FROM {events_with_ids} WHERE {levels}) x) y
  GROUP BY h, dev, lvl;
INSERT INTO sum_first_all SELECT dev, lvl, min(t) / 3600000, sum(1 - win), min(CASE WHEN win = 1 THEN t END),
    (array_agg(seq ORDER BY t, seq) FILTER (WHERE win = 1))[1], sum(CASE WHEN win = 0 AND wins = 0 THEN 1 ELSE 0 END),
    max(CASE WHEN win = 0 THEN t END), (array_agg(seq ORDER BY t DESC, seq DESC) FILTER (WHERE win = 0))[1],
    max(t) / 3600000
  FROM (SELECT h, dev, lvl, t, seq, win,
      sum(win) OVER (PARTITION BY dev, lvl ORDER BY t, seq ROWS UNBOUNDED PRECEDING) AS wins
    FROM (SELECT time_in_ms / 3600000 AS h, dev, coalesce(value, '') AS lvl, time_in_ms AS t, seq,
        CASE WHEN {completions} THEN 1 ELSE 0 END AS win FROM {events_with_ids} WHERE {levels}) x) y
  GROUP BY dev, lvl;
ANALYZE sum_device_ids, sum_session_ids, sum_sessions, sum_levels, sum_last, sum_first, sum_last_all,
  sum_first_all, sum_adverts;
INSERT INTO settings VALUES ('dashboard_summaries', '{version}') ON CONFLICT (name) DO UPDATE SET value = excluded.value;
