/*
 * Registers the integer listener's Event and Response with the engine's field system.
 */
#include "gameplay/IntEvent.h"

#include "engine/core/Fields.h"

ZP_COMPONENT(IntEventListener, "Gameplay.IntEventListener") {
    type.Field("Event", &IntEventListener::Event);
    type.Field("Response", &IntEventListener::Response);
}
