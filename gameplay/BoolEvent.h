/*
 * Fixes the channel templates to a single bool, so a dispatcher, its channel and the listeners
 * agree on the payload at compile time.
 */
#pragma once
// The channel family with a bool.
#include "gameplay/EventChannel.h"
#include "gameplay/EventChannelListener.h"
#include "gameplay/EventDispatcher.h"

class BoolEventListener;

class BoolEvent : public EventChannel<BoolEventListener, bool> {};

using BoolResponse = EventResponse<bool>;

class BoolEventListener : public EventChannelListener<BoolEventListener, BoolEvent, bool> {};

class BoolEventDispatcher : public EventDispatcher<BoolEvent, bool> {};
