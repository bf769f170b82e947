-- SQLite: the dashboard's hourly summaries and the trigger that keeps them with every inserted event.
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
CREATE TRIGGER IF NOT EXISTS events_summaries AFTER INSERT ON events BEGIN
  INSERT INTO sum_device_ids (nb_uid) VALUES (NEW.nb_uid) ON CONFLICT DO NOTHING;
  INSERT INTO sum_session_ids (session_id) VALUES (NEW.session_id) ON CONFLICT DO NOTHING;
  INSERT INTO sum_sessions VALUES (NEW.time_in_ms / 3600000,
    (SELECT id FROM sum_session_ids WHERE session_id = NEW.session_id),
    (SELECT id FROM sum_device_ids WHERE nb_uid = NEW.nb_uid), NEW.cfg_id, 1)
    ON CONFLICT DO UPDATE SET events = events + 1;
  INSERT INTO sum_levels SELECT NEW.time_in_ms / 3600000, (SELECT id FROM sum_device_ids WHERE nb_uid = NEW.nb_uid),
    NEW.event_name, coalesce(NEW.value, ''), 1
    WHERE (NEW.event_name >= 'level_attempts_' AND NEW.event_name < 'level_attempts`')
       OR (NEW.event_name >= 'completed_level_' AND NEW.event_name < 'completed_level`')
    ON CONFLICT DO UPDATE SET events = events + 1;
  INSERT INTO sum_levels_all SELECT (SELECT id FROM sum_device_ids WHERE nb_uid = NEW.nb_uid), NEW.event_name,
    coalesce(NEW.value, ''), NEW.time_in_ms / 3600000, NEW.time_in_ms / 3600000, 1
    WHERE (NEW.event_name >= 'level_attempts_' AND NEW.event_name < 'level_attempts`')
       OR (NEW.event_name >= 'completed_level_' AND NEW.event_name < 'completed_level`')
    ON CONFLICT DO UPDATE SET first_hour = min(first_hour, excluded.first_hour),
      last_hour = max(last_hour, excluded.last_hour), events = events + 1;
  INSERT INTO sum_last SELECT NEW.time_in_ms / 3600000, (SELECT id FROM sum_device_ids WHERE nb_uid = NEW.nb_uid),
    NEW.time_in_ms, NEW.seq, NEW.value
    WHERE NEW.event_name >= 'level_attempts_' AND NEW.event_name < 'level_attempts`'
    ON CONFLICT DO UPDATE SET time_in_ms = excluded.time_in_ms, seq = excluded.seq, level = excluded.level
    WHERE excluded.time_in_ms >= time_in_ms;
  INSERT INTO sum_first SELECT NEW.time_in_ms / 3600000, (SELECT id FROM sum_device_ids WHERE nb_uid = NEW.nb_uid),
    coalesce(NEW.value, ''), 1, NULL, 1
    WHERE NEW.event_name >= 'level_attempts_' AND NEW.event_name < 'level_attempts`'
    ON CONFLICT DO UPDATE SET attempts = attempts + 1,
      early = early + (win_ms IS NULL OR NEW.time_in_ms < win_ms);
  INSERT INTO sum_first SELECT NEW.time_in_ms / 3600000, (SELECT id FROM sum_device_ids WHERE nb_uid = NEW.nb_uid),
    coalesce(NEW.value, ''), 0, NEW.time_in_ms, 0
    WHERE NEW.event_name >= 'completed_level_' AND NEW.event_name < 'completed_level`'
    ON CONFLICT DO UPDATE SET win_ms = NEW.time_in_ms,
      early = (SELECT count(*) FROM events e WHERE e.nb_uid = NEW.nb_uid
        AND e.time_in_ms >= (NEW.time_in_ms / 3600000) * 3600000 AND e.time_in_ms <= NEW.time_in_ms
        AND e.event_name >= 'level_attempts_' AND e.event_name < 'level_attempts`'
        AND coalesce(e.value, '') = coalesce(NEW.value, ''))
    WHERE win_ms IS NULL OR NEW.time_in_ms < win_ms;
  INSERT INTO sum_adverts SELECT NEW.event_name, (SELECT id FROM sum_session_ids WHERE session_id = NEW.session_id),
    NEW.time_in_ms / 3600000, 1
    WHERE NEW.event_name IN {adverts}
    ON CONFLICT DO UPDATE SET events = events + 1;
  INSERT INTO sum_last_all SELECT (SELECT id FROM sum_device_ids WHERE nb_uid = NEW.nb_uid), NEW.time_in_ms, NEW.seq,
    NEW.value
    WHERE NEW.event_name >= 'level_attempts_' AND NEW.event_name < 'level_attempts`'
    ON CONFLICT DO UPDATE SET time_in_ms = excluded.time_in_ms, seq = excluded.seq, level = excluded.level
    WHERE excluded.time_in_ms >= time_in_ms;
  INSERT INTO sum_first_all SELECT (SELECT id FROM sum_device_ids WHERE nb_uid = NEW.nb_uid), coalesce(NEW.value, ''),
    NEW.time_in_ms / 3600000, NEW.time_in_ms / 3600000, NULL, 1
    WHERE NEW.event_name >= 'level_attempts_' AND NEW.event_name < 'level_attempts`'
    ON CONFLICT DO UPDATE SET first_hour = min(first_hour, excluded.first_hour),
      last_hour = max(last_hour, excluded.last_hour),
      early = early + (win_ms IS NULL OR NEW.time_in_ms < win_ms);
  INSERT INTO sum_first_all SELECT (SELECT id FROM sum_device_ids WHERE nb_uid = NEW.nb_uid), coalesce(NEW.value, ''),
    NEW.time_in_ms / 3600000, NEW.time_in_ms / 3600000, NEW.time_in_ms, 0
    WHERE NEW.event_name >= 'completed_level_' AND NEW.event_name < 'completed_level`'
    ON CONFLICT DO UPDATE SET first_hour = min(first_hour, excluded.first_hour),
      last_hour = max(last_hour, excluded.last_hour),
      win_ms = CASE WHEN win_ms IS NULL OR NEW.time_in_ms < win_ms THEN NEW.time_in_ms ELSE win_ms END,
      early = CASE WHEN win_ms IS NULL OR NEW.time_in_ms < win_ms THEN (SELECT count(*) FROM events e
        WHERE e.nb_uid = NEW.nb_uid AND e.time_in_ms <= NEW.time_in_ms
        AND e.event_name >= 'level_attempts_' AND e.event_name < 'level_attempts`'
        AND coalesce(e.value, '') = coalesce(NEW.value, '')) ELSE early END;
END;
