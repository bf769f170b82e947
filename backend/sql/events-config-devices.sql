-- Per cfgId: devices, events.
SELECT cfg_id, count(DISTINCT nb_uid), count(*) FROM events WHERE {range} GROUP BY cfg_id ORDER BY cfg_id
