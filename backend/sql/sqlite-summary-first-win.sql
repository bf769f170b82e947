-- Per level, the median of a device's attempts up to its first completion. Per device and level, three
-- stretches in time order: the part hour before the whole hours (low = 1), the whole hours, the part hour
-- after. The attempts up to the first win are those of the stretches before the first one holding a win plus
-- that one's before its win; in the whole hours, the attempts of the hours before the first winning hour plus
-- that hour's before its win. A device and level whose events before its first win ever and that win all lie
-- in the whole hours (sum_first_all) counts that win's attempts; only the others need the hours. The median
-- comes from the count of devices per level and number of attempts.
WITH e AS (
  SELECT {dev} AS dev, coalesce(value, '') AS level, time_in_ms AS t, seq AS s,
    CASE WHEN {attempts} THEN 1 ELSE 0 END AS a, CASE WHEN {completions} THEN 1 ELSE 0 END AS w,
    time_in_ms < {lo_ms} AS low
  FROM events WHERE time_in_ms >= $1 AND time_in_ms < min($2, {lo_ms}) AND {levels}
  UNION ALL
  SELECT {dev} AS dev, coalesce(value, '') AS level, time_in_ms AS t, seq AS s,
    CASE WHEN {attempts} THEN 1 ELSE 0 END AS a, CASE WHEN {completions} THEN 1 ELSE 0 END AS w,
    time_in_ms < {lo_ms} AS low
  FROM events WHERE time_in_ms >= max($1, {lo_ms}, {hi_ms}) AND time_in_ms < $2 AND {levels}),
er AS (SELECT dev, level, low, a, w, sum(w) OVER x AS wins, sum(a) OVER x - a AS prior FROM e
       WINDOW x AS (PARTITION BY dev, level, low ORDER BY t, s ROWS UNBOUNDED PRECEDING)),
eg AS (SELECT dev, level, low, sum(a) AS a, max(w) AS w, max(CASE WHEN w = 1 AND wins = 1 THEN prior END) AS b
       FROM er GROUP BY dev, level, low),
slow AS (SELECT dev, level FROM sum_first_all
         WHERE win_ms IS NOT NULL AND NOT (first_hour >= {lo} AND win_ms < {hi} * 3600000)
           AND last_hour >= $1 / 3600000),
sg AS (SELECT f.dev, f.level, sum(attempts) AS a, min(CASE WHEN win_ms IS NOT NULL THEN hour END) AS wh
       FROM slow CROSS JOIN sum_first f ON f.dev = slow.dev AND f.level = slow.level
         AND f.hour >= {lo} AND f.hour < {hi}
       GROUP BY f.dev, f.level),
tries AS (
  SELECT sg.level,
    CASE WHEN l.w = 1 THEN l.b
      WHEN sg.wh IS NOT NULL THEN coalesce(l.a, 0) + (
        SELECT sum(CASE WHEN f.hour < sg.wh THEN f.attempts ELSE f.early END) FROM sum_first f
        WHERE f.dev = sg.dev AND f.level = sg.level AND f.hour >= {lo} AND f.hour <= sg.wh)
      WHEN u.w = 1 THEN coalesce(l.a, 0) + sg.a + u.b END AS n
  FROM sg
    LEFT JOIN eg l ON l.dev = sg.dev AND l.level = sg.level AND l.low = 1
    LEFT JOIN eg u ON u.dev = sg.dev AND u.level = sg.level AND u.low = 0
  UNION ALL
  SELECT level,
    CASE WHEN max(CASE WHEN low = 1 THEN w END) = 1 THEN max(CASE WHEN low = 1 THEN b END)
      WHEN max(CASE WHEN low = 0 THEN w END) = 1
        THEN coalesce(sum(CASE WHEN low = 1 THEN a END), 0) + max(CASE WHEN low = 0 THEN b END) END
  FROM eg WHERE NOT EXISTS (SELECT 1 FROM sum_first f WHERE f.dev = eg.dev AND f.level = eg.level
                              AND f.hour >= {lo} AND f.hour < {hi})
  GROUP BY dev, level),
hist AS (SELECT level, n, sum(c) AS c FROM (
           SELECT level, early AS n, count(*) AS c FROM sum_first_all
           WHERE win_ms IS NOT NULL AND first_hour >= {lo} AND win_ms < {hi} * 3600000
           GROUP BY level, early
           UNION ALL
           SELECT level, n, count(*) FROM tries WHERE n IS NOT NULL GROUP BY level, n)
         GROUP BY level, n),
cum AS (SELECT level, n, c, sum(c) OVER (PARTITION BY level ORDER BY n ROWS UNBOUNDED PRECEDING) AS upto,
          sum(c) OVER (PARTITION BY level) AS total FROM hist)
SELECT level,
  (max(CASE WHEN upto - c < (total + 1) / 2 AND (total + 1) / 2 <= upto THEN n END) +
   max(CASE WHEN upto - c < (total + 2) / 2 AND (total + 2) / 2 <= upto THEN n END)) * 0.5
FROM cum GROUP BY level
