/*
 * Registers the component's fields and UpdateFonts by name; the behaviour comes from
 * AutoLoadFontOn.
 */
#include "localisation/AutoLoadFont.h"

#include "engine/core/Fields.h"

ZP_COMPONENT(AutoLoadFont, "Localization.AutoLoadFont") {
    type.Field("UpdateText", &AutoLoadFont::UpdateText);
    type.Field("IsOutlineText", &AutoLoadFont::IsOutlineText);
    type.Method("UpdateFonts", &AutoLoadFont::UpdateFonts);
}
