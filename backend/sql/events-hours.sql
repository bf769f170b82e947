-- Per hour of the range: events, devices, sessions.
SELECT time_in_ms / 3600000 AS h, count(*), count(DISTINCT nb_uid), count(DISTINCT session_id)
FROM events WHERE {range}
GROUP BY h ORDER BY h
