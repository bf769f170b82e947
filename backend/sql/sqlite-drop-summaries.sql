-- SQLite: the summaries dropped, before they are made anew from the stored events.
DROP TRIGGER IF EXISTS events_summaries; DROP TABLE IF EXISTS sum_sessions; DROP TABLE IF EXISTS sum_levels;
DROP TABLE IF EXISTS sum_last; DROP TABLE IF EXISTS sum_first; DROP TABLE IF EXISTS sum_last_all;
DROP TABLE IF EXISTS sum_first_all; DROP TABLE IF EXISTS sum_adverts; DROP TABLE IF EXISTS sum_device_ids;
DROP TABLE IF EXISTS sum_session_ids; DROP TABLE IF EXISTS sum_levels_all;
