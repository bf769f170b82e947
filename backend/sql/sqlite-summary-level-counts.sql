-- Attempts and completions per level name, of the level events {names} picks. A device whose events of a
-- level all lie in the whole hours counts from its one row in sum_levels_all; only the others (events before
-- or after them too) read their hours (a level none of them played then shows no row). A device seen only in
-- the part hours counts once more, unless the whole hours hold it too. The part hours are found by time
-- ({names_by_time}: the name kept from choosing the name index).
SELECT event_name, level, sum(n), sum(d) FROM (
  SELECT event_name, level,
    sum(CASE WHEN a.first_hour >= {lo} AND a.last_hour < {hi} THEN events
        ELSE (SELECT coalesce(sum(h.events), 0) FROM sum_levels h
              WHERE h.event_name = a.event_name AND h.level = a.level AND h.dev = a.dev
                AND h.hour >= {lo} AND h.hour < {hi}) END) AS n,
    sum(CASE WHEN a.first_hour >= {lo} AND a.last_hour < {hi} THEN 1
        ELSE EXISTS (SELECT 1 FROM sum_levels h
                     WHERE h.event_name = a.event_name AND h.level = a.level AND h.dev = a.dev
                       AND h.hour >= {lo} AND h.hour < {hi}) END) AS d
  FROM sum_levels_all a
  WHERE {names} AND a.last_hour >= {lo} AND a.first_hour < {hi}
  GROUP BY event_name, level
  UNION ALL
  SELECT event_name, level, count(*),
    count(DISTINCT CASE WHEN NOT EXISTS (SELECT 1 FROM sum_levels s
                                         WHERE s.event_name = e.event_name AND s.level = e.level
                                           AND s.dev = e.dev AND s.hour >= {lo} AND s.hour < {hi})
                   THEN dev END)
  FROM (SELECT event_name, coalesce(value, '') AS level, {dev} AS dev FROM events
        WHERE time_in_ms >= $1 AND time_in_ms < min($2, {lo_ms}) AND {names_by_time}
        UNION ALL
        SELECT event_name, coalesce(value, '') AS level, {dev} AS dev FROM events
        WHERE time_in_ms >= max($1, {lo_ms}, {hi_ms}) AND time_in_ms < $2 AND {names_by_time}) e
  GROUP BY event_name, level)
GROUP BY event_name, level HAVING sum(n) > 0
