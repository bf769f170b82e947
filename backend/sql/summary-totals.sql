-- The range's events, devices, sessions.
SELECT coalesce(sum(n), 0), count(DISTINCT dev), count(DISTINCT ses) FROM {sessions}
