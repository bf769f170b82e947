/*
 * Registers the rectangle listener's Event and Response with the engine's field system.
 */
#include "gameplay/RectEvent.h"

#include "engine/core/Fields.h"

ZP_COMPONENT(RectEventListener, "Gameplay.RectEventListener") {
    type.Field("Event", &RectEventListener::Event);
    type.Field("Response", &RectEventListener::Response);
}
