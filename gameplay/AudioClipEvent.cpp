#include "gameplay/AudioClipEvent.h"

#include "engine/core/Fields.h"

ZP_COMPONENT(AudioClipEventListener, "Gameplay.AudioClipEventListener") {
    type.Field("Event", &AudioClipEventListener::Event);
    type.Field("Response", &AudioClipEventListener::Response);
}

ZP_COMPONENT(AudioClipEventDispatcher, "Gameplay.AudioClipEventDispatcher") {
    type.Field("RaiseEvent", &AudioClipEventDispatcher::RaiseEvent);
    // A clip cannot come from data, so OnTriggerEvent is for code only.
}
