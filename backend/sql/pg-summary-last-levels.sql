-- PostgreSQL: devices per level of their last attempt. A device whose last attempt ever lies in the whole
-- hours counts there (sum_last_all); the others from their last attempt in the whole hours and the part hours.
WITH slow AS (SELECT dev FROM sum_last_all
              WHERE NOT (time_in_ms >= {lo} * 3600000 AND time_in_ms < {hi} * 3600000))
SELECT level, sum(c) FROM (
  SELECT level, count(*) AS c FROM sum_last_all
  WHERE time_in_ms >= {lo} * 3600000 AND time_in_ms < {hi} * 3600000
  GROUP BY level
  UNION ALL
  SELECT level, count(*) FROM (
    SELECT DISTINCT ON (dev) dev, level FROM (
      SELECT s.dev, l.time_in_ms AS t, l.seq, l.level FROM slow s
        JOIN sum_last l ON l.dev = s.dev AND l.hour >= {lo} AND l.hour < {hi}
      UNION ALL
      SELECT {dev} AS dev, time_in_ms, seq, value FROM (
        SELECT nb_uid, time_in_ms, seq, value FROM events
        WHERE time_in_ms >= $1 AND time_in_ms < LEAST($2, {lo_ms}) AND {attempts}
          AND nb_uid IN (SELECT d.nb_uid FROM slow JOIN sum_device_ids d ON d.id = slow.dev)
        UNION ALL
        SELECT nb_uid, time_in_ms, seq, value FROM events
        WHERE time_in_ms >= GREATEST($1, {lo_ms}, {hi_ms}) AND time_in_ms < $2 AND {attempts}
          AND nb_uid IN (SELECT d.nb_uid FROM slow JOIN sum_device_ids d ON d.id = slow.dev)) events) a
    ORDER BY dev, t DESC, seq DESC) b
  GROUP BY level) c
GROUP BY level
