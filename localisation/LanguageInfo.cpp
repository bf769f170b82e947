/*
 * Maps a named text size to this language's point count.
 */
#include "localisation/LanguageInfo.h"

int LanguageInfo::GetSize(FONT_SIZE size) const {
    switch (size) {
        case FONT_SIZE::SUPER_LARGE:
            return SuperLargeFontSize;
        case FONT_SIZE::VERY_LARGE:
            return VeryLargeFontSize;
        case FONT_SIZE::LARGE:
            return LargeFontSize;
        case FONT_SIZE::MEDIUM_LARGE:
            return LargeMediumFontSize;
        case FONT_SIZE::MEDIUM_SMALL:
            return MediumSmallFontSize;
        case FONT_SIZE::SMALL:
            return SmallFontSize;
        case FONT_SIZE::VERY_SMALL:
            return VerySmallFontSize;
        // MEDIUM shares the final return with numbers outside the enum, which data may hold: with
        // the default sizes, a value of 42 gives 50.
        case FONT_SIZE::MEDIUM:
            break;
    }
    return MediumFontSize;
}
