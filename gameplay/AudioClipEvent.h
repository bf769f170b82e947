/*
 * Ties the generic channel, listener and dispatcher to a shared audio clip, passed by const
 * reference.
 */
#pragma once
// The channel family with an audio clip.
#include <memory>

#include "gameplay/EventChannel.h"
#include "gameplay/EventChannelListener.h"
#include "gameplay/EventDispatcher.h"

// Declared ahead because the channel names its listener type and the listener names the channel.
class AudioClipEventListener;

class AudioClipEvent
    : public EventChannel<AudioClipEventListener, const std::shared_ptr<engine::AudioClip>&> {};

using AudioClipResponse = EventResponse<const std::shared_ptr<engine::AudioClip>&>;

class AudioClipEventListener : public EventChannelListener<AudioClipEventListener, AudioClipEvent,
                                                           const std::shared_ptr<engine::AudioClip>&> {};

class AudioClipEventDispatcher
    : public EventDispatcher<AudioClipEvent, const std::shared_ptr<engine::AudioClip>&> {};
