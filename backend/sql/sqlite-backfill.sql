-- SQLite: the summaries filled from the stored events (after sqlite-summaries.sql made them), and the version
-- of their layout.
INSERT INTO sum_device_ids (nb_uid) SELECT DISTINCT nb_uid FROM events;
INSERT INTO sum_session_ids (session_id) SELECT DISTINCT session_id FROM events;
CREATE TEMP VIEW ev AS SELECT e.*, d.id AS dev, s.id AS ses FROM events e
  JOIN sum_device_ids d ON d.nb_uid = e.nb_uid JOIN sum_session_ids s ON s.session_id = e.session_id;
INSERT INTO sum_sessions SELECT time_in_ms / 3600000, ses, dev, cfg_id, count(*) FROM ev
  GROUP BY 1, 2, 3, 4;
INSERT INTO sum_levels SELECT time_in_ms / 3600000, dev, event_name, coalesce(value, ''), count(*) FROM ev
  WHERE (event_name >= 'level_attempts_' AND event_name < 'level_attempts`')
     OR (event_name >= 'completed_level_' AND event_name < 'completed_level`')
  GROUP BY 1, 2, 3, 4;
INSERT INTO sum_levels_all SELECT dev, event_name, level, min(hour), max(hour), sum(events) FROM sum_levels
  GROUP BY event_name, level, dev;
INSERT INTO sum_last SELECT h, dev, time_in_ms, seq, value FROM (SELECT time_in_ms / 3600000 AS h, dev,
  time_in_ms, seq, value, row_number() OVER (PARTITION BY time_in_ms / 3600000, dev
  ORDER BY time_in_ms DESC, seq DESC) AS r FROM ev
  WHERE event_name >= 'level_attempts_' AND event_name < 'level_attempts`') WHERE r = 1;
INSERT INTO sum_first SELECT h, dev, lvl, sum(1 - win), min(CASE WHEN win = 1 THEN t END),
  sum(CASE WHEN win = 0 AND wins = 0 THEN 1 ELSE 0 END)
  FROM (SELECT h, dev, lvl, t, win, sum(win) OVER (PARTITION BY h, dev, lvl ORDER BY t, seq
    ROWS UNBOUNDED PRECEDING) AS wins
    FROM (SELECT time_in_ms / 3600000 AS h, dev, coalesce(value, '') AS lvl, time_in_ms AS t, seq,
      CASE WHEN event_name >= 'completed_level_' AND event_name < 'completed_level`' THEN 1 ELSE 0 END AS win
      FROM ev WHERE (event_name >= 'level_attempts_' AND event_name < 'level_attempts`')
        OR (event_name >= 'completed_level_' AND event_name < 'completed_level`')))
  GROUP BY h, dev, lvl;
INSERT INTO sum_adverts SELECT event_name, ses, time_in_ms / 3600000, count(*) FROM ev
  WHERE event_name IN {adverts} GROUP BY 1, 2, 3;
INSERT INTO sum_last_all SELECT dev, time_in_ms, seq, value FROM (SELECT dev, time_in_ms, seq, value,
  row_number() OVER (PARTITION BY dev ORDER BY time_in_ms DESC, seq DESC) AS r FROM ev
  WHERE event_name >= 'level_attempts_' AND event_name < 'level_attempts`') WHERE r = 1;
INSERT INTO sum_first_all SELECT dev, lvl, min(t) / 3600000, max(t) / 3600000, min(CASE WHEN win = 1 THEN t END),
  sum(CASE WHEN win = 0 AND wins = 0 THEN 1 ELSE 0 END)
  FROM (SELECT dev, lvl, t, win, sum(win) OVER (PARTITION BY dev, lvl ORDER BY t, seq
    ROWS UNBOUNDED PRECEDING) AS wins
    FROM (SELECT dev, coalesce(value, '') AS lvl, time_in_ms AS t, seq,
      CASE WHEN event_name >= 'completed_level_' AND event_name < 'completed_level`' THEN 1 ELSE 0 END AS win
      FROM ev WHERE (event_name >= 'level_attempts_' AND event_name < 'level_attempts`')
        OR (event_name >= 'completed_level_' AND event_name < 'completed_level`')))
  GROUP BY dev, lvl;
DROP VIEW ev;
INSERT OR REPLACE INTO settings VALUES ('dashboard_summaries', '{version}');
