/*
 * Lets data fill in the listener's Event and Response and the dispatcher's RaiseEvent, and makes
 * OnTriggerEvent callable by name.
 */
#include "gameplay/BasicEvent.h"

#include "engine/core/Fields.h"

ZP_COMPONENT(BasicEventListener, "Gameplay.BasicEventListener") {
    type.Field("Event", &BasicEventListener::Event);
    type.Field("Response", &BasicEventListener::Response);
}

ZP_COMPONENT(BasicEventDispatcher, "Gameplay.BasicEventDispatcher") {
    type.Field("RaiseEvent", &BasicEventDispatcher::RaiseEvent);
    type.Method("OnTriggerEvent", &BasicEventDispatcher::OnTriggerEvent);
}
