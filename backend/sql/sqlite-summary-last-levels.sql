-- Devices per level of their last attempt. A device whose last attempt ever lies in the whole hours counts
-- there (sum_last_all); the few others (last attempt after them, or before them but not before the range) from
-- the hours and part hours. SQLite's max() takes the other columns from its row; the part hours give one row
-- per device.
WITH slow AS (SELECT dev FROM sum_last_all
              WHERE NOT (time_in_ms >= {lo} * 3600000 AND time_in_ms < {hi} * 3600000) AND time_in_ms >= $1)
SELECT level, sum(c) FROM (
  SELECT level, count(*) AS c FROM sum_last_all
  WHERE time_in_ms >= {lo} * 3600000 AND time_in_ms < {hi} * 3600000
  GROUP BY level
  UNION ALL
  SELECT level, count(*) FROM (
    SELECT dev, max(t), level FROM (
      SELECT s.dev, time_in_ms AS t, level FROM slow s
        CROSS JOIN sum_last l ON l.dev = s.dev AND l.hour >= {lo} AND l.hour < {hi}
      UNION ALL
      SELECT dev, t, level FROM (
        SELECT dev, time_in_ms AS t, value AS level,
          row_number() OVER (PARTITION BY dev ORDER BY time_in_ms DESC, seq DESC) AS r
        FROM (SELECT {dev} AS dev, time_in_ms, seq, value FROM events
              WHERE time_in_ms >= $1 AND time_in_ms < min($2, {lo_ms}) AND {attempts}
                AND nb_uid IN (SELECT d.nb_uid FROM slow JOIN sum_device_ids d ON d.id = slow.dev)
              UNION ALL
              SELECT {dev} AS dev, time_in_ms, seq, value FROM events
              WHERE time_in_ms >= max($1, {lo_ms}, {hi_ms}) AND time_in_ms < $2 AND {attempts}
                AND nb_uid IN (SELECT d.nb_uid FROM slow JOIN sum_device_ids d ON d.id = slow.dev)))
      WHERE r = 1)
    GROUP BY dev)
  GROUP BY level)
GROUP BY level
