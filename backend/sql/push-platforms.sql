-- Per platform: push registrations and the newest update, whatever the range.
SELECT platform, count(*), max(updated_ms) FROM push_registrations WHERE $1 <= $2
GROUP BY platform ORDER BY platform
