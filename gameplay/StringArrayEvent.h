/*
 * Binds the channel and listener templates to a constant reference to a vector of strings;
 * channel, response and listener must all name this same argument type to fit together.
 */
#pragma once
// The channel family with an array of texts.
#include <string>
#include <vector>

#include "gameplay/EventChannel.h"
#include "gameplay/EventChannelListener.h"

class StringArrayEventListener;

class StringArrayEvent : public EventChannel<StringArrayEventListener, const std::vector<std::string>&> {};

using StringArrayResponse = EventResponse<const std::vector<std::string>&>;

class StringArrayEventListener : public EventChannelListener<StringArrayEventListener, StringArrayEvent,
                                                             const std::vector<std::string>&> {};
