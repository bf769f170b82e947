/*
 * Makes both dispatch operations callable by name, so scene data can raise the notifications.
 */
#include "gameplay/EventListener.h"

#include "engine/core/Fields.h"

ZP_COMPONENT(EventListener, "Gameplay.EventListener") {
    type.Method("DispatchResetButton", &EventListener::DispatchResetButton);
    type.Method("DispatchLanguageChanged", &EventListener::DispatchLanguageChanged);
}
