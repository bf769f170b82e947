-- PostgreSQL: a delivery's rows as the summaries' trigger works with them: hour, device and session ids, what
-- kind of event. Filled into pg-summaries.sql.
SELECT n.nb_uid, n.event_name, n.value, coalesce(n.value, '') AS level, n.time_in_ms, n.seq, n.cfg_id,
  n.time_in_ms / 3600000 AS h, (SELECT id FROM sum_device_ids WHERE nb_uid = n.nb_uid) AS dev,
  (SELECT id FROM sum_session_ids WHERE session_id = n.session_id) AS ses,
  (n.event_name{C} >= 'level_attempts_' AND n.event_name{C} < 'level_attempts`') AS att,
  ((n.event_name{C} >= 'level_attempts_' AND n.event_name{C} < 'level_attempts`') OR
   (n.event_name{C} >= 'completed_level_' AND n.event_name{C} < 'completed_level`')) AS lvl,
  (n.event_name{C} IN {adverts}) AS adv
FROM new_events n
