-- One pass over the level events of each device and level in time order: the attempts counted up to its first
-- completion; then the median per level, the middle one or the mean of the middle two.
WITH marked AS (
  SELECT nb_uid, value AS level, time_in_ms, seq, CASE WHEN {completions} THEN 1 ELSE 0 END AS win
  FROM events WHERE ({attempts} OR {completions}) AND {range}),
runs AS (
  SELECT level, win, sum(1 - win) OVER w AS n, sum(win) OVER w AS wins FROM marked
  WINDOW w AS (PARTITION BY nb_uid, level ORDER BY time_in_ms, seq ROWS UNBOUNDED PRECEDING)),
tries AS (SELECT level, n FROM runs WHERE win = 1 AND wins = 1),
ranked AS (
  SELECT level, n, row_number() OVER (PARTITION BY level ORDER BY n) AS r, count(*) OVER (PARTITION BY level) AS c
  FROM tries)
SELECT level, sum(n) * 1.0 / count(*) FROM ranked WHERE r = (c + 1) / 2 OR r = (c + 2) / 2
GROUP BY level
