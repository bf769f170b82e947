/*
 * Registers the same three names as the world-space variant, here bound to the UI text component.
 */
#include "localisation/AutoLoadLocalizationUI.h"

#include "engine/core/Fields.h"

ZP_COMPONENT(AutoLoadLocalizationUI, "Localization.AutoLoadLocalizationUI") {
    type.Field("String_ID", &AutoLoadLocalizationUI::String_ID);
    type.Field("UpdateText", &AutoLoadLocalizationUI::UpdateText);
    type.Method("Refresh", &AutoLoadLocalizationUI::Refresh);
}
