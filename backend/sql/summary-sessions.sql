-- Each device's sessions with their events, per hour: the summaries for the range's whole hours, the events
-- themselves for the part hours at its two ends. Filled into the hour, total and configuration reads.
(SELECT hour AS h, dev, ses, cfg_id, events AS n FROM sum_sessions WHERE hour >= {lo} AND hour < {hi}
 UNION ALL
 SELECT time_in_ms / 3600000, {dev}, {ses}, cfg_id, 1 FROM events
 WHERE time_in_ms >= $1 AND time_in_ms < {least}($2, {lo_ms})
 UNION ALL
 SELECT time_in_ms / 3600000, {dev}, {ses}, cfg_id, 1 FROM events
 WHERE time_in_ms >= {greatest}($1, {lo_ms}, {hi_ms}) AND time_in_ms < $2) x
