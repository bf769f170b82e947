-- The publications, newest first, whatever the range ($1 and $2 are only named).
SELECT cfg_id, bundle_id, min_build, max_build, published_ms FROM publications
WHERE $1 <= $2 ORDER BY seq DESC LIMIT 500
