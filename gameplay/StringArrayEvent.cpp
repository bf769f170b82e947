/*
 * Registers the text array listener's Event and Response with the engine's field system.
 */
#include "gameplay/StringArrayEvent.h"

#include "engine/core/Fields.h"

ZP_COMPONENT(StringArrayEventListener, "Gameplay.StringArrayEventListener") {
    type.Field("Event", &StringArrayEventListener::Event);
    type.Field("Response", &StringArrayEventListener::Response);
}
