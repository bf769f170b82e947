-- Events and sessions per advert event, of the names in {names} (a parenthesised list). As the level counts:
-- a session seen only in the part hours counts once more.
SELECT event_name, sum(n), sum(d) FROM (
  SELECT event_name, sum(events) AS n, count(DISTINCT ses) AS d FROM sum_adverts
  WHERE hour >= {lo} AND hour < {hi} AND event_name IN {names}
  GROUP BY event_name
  UNION ALL
  SELECT event_name, count(*),
    count(DISTINCT CASE WHEN NOT EXISTS (SELECT 1 FROM sum_adverts s
                                         WHERE s.event_name = e.event_name AND s.ses = e.ses
                                           AND s.hour >= {lo} AND s.hour < {hi})
                   THEN ses END)
  FROM (SELECT event_name, {ses} AS ses FROM events
        WHERE time_in_ms >= $1 AND time_in_ms < min($2, {lo_ms}) AND event_name IN {names}
        UNION ALL
        SELECT event_name, {ses} AS ses FROM events
        WHERE time_in_ms >= max($1, {lo_ms}, {hi_ms}) AND time_in_ms < $2 AND event_name IN {names}) e
  GROUP BY event_name)
GROUP BY event_name
