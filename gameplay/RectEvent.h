/*
 * Binds the channel and listener templates to engine::Rect, passed by value; the forward
 * declaration lets the channel name its listener type first.
 */
#pragma once
// The channel family with a rectangle.
#include "engine/core/Math.h"
#include "gameplay/EventChannel.h"
#include "gameplay/EventChannelListener.h"

class RectEventListener;

class RectEvent : public EventChannel<RectEventListener, engine::Rect> {};

using RectResponse = EventResponse<engine::Rect>;

class RectEventListener : public EventChannelListener<RectEventListener, RectEvent, engine::Rect> {};
