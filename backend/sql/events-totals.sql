-- The range's events, devices, sessions.
SELECT count(*), count(DISTINCT nb_uid), count(DISTINCT session_id) FROM events WHERE {range}
