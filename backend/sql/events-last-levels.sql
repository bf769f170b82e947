-- Per level: the devices whose last attempt it is.
SELECT level, count(*) FROM (
  SELECT value AS level, row_number() OVER (PARTITION BY nb_uid ORDER BY time_in_ms DESC, seq DESC) AS r
  FROM events WHERE {attempts} AND {range}) last
WHERE r = 1
GROUP BY level
