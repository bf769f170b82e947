/*
 * Binds the channel and listener templates to a constant string reference; the listener is
 * declared ahead because the channel names it before its definition.
 */
#pragma once
// The channel family with a text.
#include <string>

#include "gameplay/EventChannel.h"
#include "gameplay/EventChannelListener.h"

class StringEventListener;

class StringEvent : public EventChannel<StringEventListener, const std::string&> {};

using StringResponse = EventResponse<const std::string&>;

class StringEventListener
    : public EventChannelListener<StringEventListener, StringEvent, const std::string&> {};
