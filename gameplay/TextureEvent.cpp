/*
 * Registers the texture listener's Event and Response with the engine's field system.
 */
#include "gameplay/TextureEvent.h"

#include "engine/core/Fields.h"

ZP_COMPONENT(TextureEventListener, "Gameplay.TextureEventListener") {
    type.Field("Event", &TextureEventListener::Event);
    type.Field("Response", &TextureEventListener::Response);
}
