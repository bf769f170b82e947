/*
 * Binds a channel, its listener and its dispatcher to one another as types, so that a raise
 * carries no value.
 */
#pragma once
// The channel family without payload.
#include "gameplay/EventChannel.h"
#include "gameplay/EventChannelListener.h"
#include "gameplay/EventDispatcher.h"

class BasicEventListener;

class BasicEvent : public EventChannel<BasicEventListener> {};

class BasicEventListener : public EventChannelListener<BasicEventListener, BasicEvent> {};

class BasicEventDispatcher : public EventDispatcher<BasicEvent> {};
