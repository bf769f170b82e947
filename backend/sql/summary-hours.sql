-- Per hour: events, devices, sessions.
SELECT h, sum(n), count(DISTINCT dev), count(DISTINCT ses) FROM {sessions} GROUP BY h ORDER BY h
