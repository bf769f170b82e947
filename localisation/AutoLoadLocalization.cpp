/*
 * Registers the text ID, the target widget and Refresh by name; AutoLoadText does the work.
 */
#include "localisation/AutoLoadLocalization.h"

#include "engine/core/Fields.h"

ZP_COMPONENT(AutoLoadLocalization, "Localization.AutoLoadLocalization") {
    type.Field("String_ID", &AutoLoadLocalization::String_ID);
    type.Field("UpdateText", &AutoLoadLocalization::UpdateText);
    type.Method("Refresh", &AutoLoadLocalization::Refresh);
}
