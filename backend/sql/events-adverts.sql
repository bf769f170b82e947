-- Per advert event: events, sessions.
SELECT event_name, count(*), count(DISTINCT session_id)
FROM events WHERE event_name{C} IN {adverts} AND {range}
GROUP BY event_name
