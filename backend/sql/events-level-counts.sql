-- Per level event name and level: events, devices.
SELECT event_name, value, count(*), count(DISTINCT nb_uid)
FROM events WHERE ({attempts} OR {completions}) AND {range}
GROUP BY event_name, value
