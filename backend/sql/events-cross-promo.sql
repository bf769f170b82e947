-- Per campaign and campaign event: events.
SELECT value, event_name, count(*)
FROM events WHERE event_name{C} IN ('impression_cross_promo', 'clicked_cross_promo') AND {range}
GROUP BY value, event_name
