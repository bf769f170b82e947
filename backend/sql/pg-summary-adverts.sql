-- PostgreSQL: events and sessions per advert event. A session counts in the whole hours at its first hour
-- there (prev_hour, as the level counts); one seen only in the part hours counts once more.
SELECT event_name, sum(n), sum(d) FROM (
  SELECT event_name, sum(events) AS n, count(*) FILTER (WHERE prev_hour IS NULL OR prev_hour < {lo}) AS d
  FROM sum_adverts WHERE hour >= {lo} AND hour < {hi}
  GROUP BY event_name
  UNION ALL
  SELECT event_name, count(*),
    count(DISTINCT CASE WHEN NOT EXISTS (SELECT 1 FROM sum_adverts s
                                         WHERE s.event_name = e.event_name AND s.ses = e.ses
                                           AND s.hour >= {lo} AND s.hour < {hi})
                   THEN ses END)
  FROM (SELECT event_name, {ses} AS ses FROM events
        WHERE time_in_ms >= $1 AND time_in_ms < LEAST($2, {lo_ms}) AND (event_name{C} IN {adverts})
        UNION ALL
        SELECT event_name, {ses} AS ses FROM events
        WHERE time_in_ms >= GREATEST($1, {lo_ms}, {hi_ms}) AND time_in_ms < $2
          AND (event_name{C} IN {adverts})) e
  GROUP BY event_name) x
GROUP BY event_name
