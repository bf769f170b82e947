-- PostgreSQL: attempts and completions per level name. A device counts in the whole hours at its first hour
-- there (none before it, or only before them: prev_hour); one seen only in the part hours counts once more.
SELECT event_name, level, sum(n), sum(d) FROM (
  SELECT event_name, level, sum(events) AS n,
    count(*) FILTER (WHERE prev_hour IS NULL OR prev_hour < {lo}) AS d
  FROM sum_levels WHERE hour >= {lo} AND hour < {hi}
  GROUP BY event_name, level
  UNION ALL
  SELECT event_name, level, count(*),
    count(DISTINCT CASE WHEN NOT EXISTS (SELECT 1 FROM sum_levels s
                                         WHERE s.event_name = e.event_name AND s.level = e.level
                                           AND s.dev = e.dev AND s.hour >= {lo} AND s.hour < {hi})
                   THEN dev END)
  FROM (SELECT event_name, coalesce(value, '') AS level, {dev} AS dev FROM events
        WHERE time_in_ms >= $1 AND time_in_ms < LEAST($2, {lo_ms}) AND {levels}
        UNION ALL
        SELECT event_name, coalesce(value, '') AS level, {dev} AS dev FROM events
        WHERE time_in_ms >= GREATEST($1, {lo_ms}, {hi_ms}) AND time_in_ms < $2 AND {levels}) e
  GROUP BY event_name, level) x
GROUP BY event_name, level
