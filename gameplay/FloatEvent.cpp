/*
 * Registers the float listener's Event and Response fields, and the dispatcher's RaiseEvent field
 * and OnTriggerEvent method, with the engine's field system.
 */
#include "gameplay/FloatEvent.h"

#include "engine/core/Fields.h"

ZP_COMPONENT(FloatEventListener, "Gameplay.FloatEventListener") {
    type.Field("Event", &FloatEventListener::Event);
    type.Field("Response", &FloatEventListener::Response);
}

ZP_COMPONENT(FloatEventDispatcher, "Gameplay.FloatEventDispatcher") {
    type.Field("RaiseEvent", &FloatEventDispatcher::RaiseEvent);
    type.Method("OnTriggerEvent", &FloatEventDispatcher::OnTriggerEvent);
}
