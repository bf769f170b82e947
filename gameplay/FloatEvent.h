/*
 * Binds the channel, listener and dispatcher templates to float; the listener is declared ahead
 * because the channel takes it as a template argument before its definition.
 */
#pragma once
// The channel family with a float.
#include "gameplay/EventChannel.h"
#include "gameplay/EventChannelListener.h"
#include "gameplay/EventDispatcher.h"

class FloatEventListener;

class FloatEvent : public EventChannel<FloatEventListener, float> {};

using FloatResponse = EventResponse<float>;

class FloatEventListener : public EventChannelListener<FloatEventListener, FloatEvent, float> {};

class FloatEventDispatcher : public EventDispatcher<FloatEvent, float> {};
