-- Per cfgId: devices, events.
SELECT cfg_id, count(DISTINCT dev), sum(n) FROM {sessions} GROUP BY cfg_id ORDER BY cfg_id
