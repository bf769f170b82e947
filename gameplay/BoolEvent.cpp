/*
 * Lets scene data name the channel that a bool listener or dispatcher uses, and lets it call
 * OnTriggerEvent by name.
 */
#include "gameplay/BoolEvent.h"

#include "engine/core/Fields.h"

ZP_COMPONENT(BoolEventListener, "Gameplay.BoolEventListener") {
    type.Field("Event", &BoolEventListener::Event);
    type.Field("Response", &BoolEventListener::Response);
}

ZP_COMPONENT(BoolEventDispatcher, "Gameplay.BoolEventDispatcher") {
    type.Field("RaiseEvent", &BoolEventDispatcher::RaiseEvent);
    type.Method("OnTriggerEvent", &BoolEventDispatcher::OnTriggerEvent);
}
