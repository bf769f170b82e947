-- SQLite: the dashboard's hourly summaries, kept by the group commit with every stored event.
-- Per hour (time_in_ms / 3600000): each device's sessions with their events; each device's level events by name
-- and level; its last level attempt; and per device and level its attempts, its first win's time and the
-- attempts before that win. A level event without a value counts as level ''.
CREATE TABLE IF NOT EXISTS sum_device_ids (id INTEGER PRIMARY KEY, nb_uid TEXT NOT NULL UNIQUE);
CREATE TABLE IF NOT EXISTS sum_session_ids (id INTEGER PRIMARY KEY, session_id TEXT NOT NULL UNIQUE);
CREATE TABLE IF NOT EXISTS sum_sessions (hour INTEGER NOT NULL, ses INTEGER NOT NULL, dev INTEGER NOT NULL,
  cfg_id TEXT NOT NULL, events INTEGER NOT NULL, PRIMARY KEY (hour, ses, dev, cfg_id)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS sum_levels (hour INTEGER NOT NULL, dev INTEGER NOT NULL, event_name TEXT NOT NULL,
  level TEXT NOT NULL, events INTEGER NOT NULL, PRIMARY KEY (event_name, level, dev, hour)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS sum_levels_all (dev INTEGER NOT NULL, event_name TEXT NOT NULL, level TEXT NOT NULL,
  first_hour INTEGER NOT NULL, last_hour INTEGER NOT NULL, events INTEGER NOT NULL,
  PRIMARY KEY (event_name, level, dev)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS sum_last (hour INTEGER NOT NULL, dev INTEGER NOT NULL, time_in_ms INTEGER NOT NULL,
  seq INTEGER NOT NULL, level TEXT, PRIMARY KEY (dev, hour)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS sum_first (hour INTEGER NOT NULL, dev INTEGER NOT NULL, level TEXT NOT NULL,
  attempts INTEGER NOT NULL, win_ms INTEGER, early INTEGER NOT NULL, PRIMARY KEY (dev, level, hour))
  WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS sum_last_all (dev INTEGER PRIMARY KEY, time_in_ms INTEGER NOT NULL,
  seq INTEGER NOT NULL, level TEXT);
CREATE TABLE IF NOT EXISTS sum_first_all (dev INTEGER NOT NULL, level TEXT NOT NULL, first_hour INTEGER NOT NULL,
  last_hour INTEGER NOT NULL, win_ms INTEGER, early INTEGER NOT NULL, PRIMARY KEY (dev, level)) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS sum_first_all_wins ON sum_first_all (level, early, first_hour, win_ms, last_hour)
  WHERE win_ms IS NOT NULL;
CREATE TABLE IF NOT EXISTS sum_adverts (event_name TEXT NOT NULL, ses INTEGER NOT NULL, hour INTEGER NOT NULL,
  events INTEGER NOT NULL, PRIMARY KEY (event_name, ses, hour)) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS events_device ON events (nb_uid, time_in_ms);
-- An older backend kept them with a trigger on every inserted event; the group commit keeps them now
-- (sqlite-group-summaries.sql), alike, over the group's events in a temporary table.
DROP TRIGGER IF EXISTS events_summaries;
CREATE TEMP TABLE IF NOT EXISTS group_events (seq INTEGER PRIMARY KEY, hour INTEGER NOT NULL,
  dev INTEGER NOT NULL, ses INTEGER NOT NULL, event_name TEXT NOT NULL, level TEXT NOT NULL, value TEXT,
  t INTEGER NOT NULL, cfg_id TEXT NOT NULL, nb_uid TEXT NOT NULL, kind INTEGER NOT NULL);
