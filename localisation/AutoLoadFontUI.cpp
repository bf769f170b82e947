/*
 * Registers the UI font component by name, adding the two font size fields to those the
 * world-space variant also registers.
 */
#include "localisation/AutoLoadFontUI.h"

#include "engine/core/Fields.h"

ZP_COMPONENT(AutoLoadFontUI, "Localization.AutoLoadFontUI") {
    type.Field("UpdateText", &AutoLoadFontUI::UpdateText);
    type.Field("IsOutlineText", &AutoLoadFontUI::IsOutlineText);
    type.Field("fontSize", &AutoLoadFontUI::fontSize);
    type.Field("ShouldUpdateFontSize", &AutoLoadFontUI::ShouldUpdateFontSize);
    type.Method("UpdateFonts", &AutoLoadFontUI::UpdateFonts);
}
