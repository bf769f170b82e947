/*
 * Binds the channel and listener templates to a constant reference to a shared texture pointer, so
 * the parameter itself adds no owner; a receiver that keeps the texture must copy the pointer.
 */
#pragma once
// The channel family with a texture.
#include <memory>

#include "gameplay/EventChannel.h"
#include "gameplay/EventChannelListener.h"

class TextureEventListener;

class TextureEvent : public EventChannel<TextureEventListener, const std::shared_ptr<engine::Texture>&> {};

using TextureResponse = EventResponse<const std::shared_ptr<engine::Texture>&>;

class TextureEventListener : public EventChannelListener<TextureEventListener, TextureEvent,
                                                         const std::shared_ptr<engine::Texture>&> {};
