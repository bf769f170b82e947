#pragma once
// The channel family with a 32-bit int.
#include <cstdint>

#include "gameplay/EventChannel.h"
#include "gameplay/EventChannelListener.h"

class IntEventListener;

class IntEvent : public EventChannel<IntEventListener, int32_t> {};

using IntResponse = EventResponse<int32_t>;

class IntEventListener : public EventChannelListener<IntEventListener, IntEvent, int32_t> {};
