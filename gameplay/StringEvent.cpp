/*
 * Registers the text listener's Event and Response with the engine's field system.
 */
#include "gameplay/StringEvent.h"

#include "engine/core/Fields.h"

ZP_COMPONENT(StringEventListener, "Gameplay.StringEventListener") {
    type.Field("Event", &StringEventListener::Event);
    type.Field("Response", &StringEventListener::Response);
}
