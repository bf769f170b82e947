#pragma once
// The named text sizes of the UI; each language says how many points each one is (LanguageInfo::GetSize).
// Data names them ("fontSize": "MEDIUM") or gives their number.
#include <cstdint>

#include "engine/core/PlainData.h"

enum class FONT_SIZE : int32_t {
    SUPER_LARGE = 0,
    VERY_LARGE = 1,
    LARGE = 2,
    MEDIUM_LARGE = 3,
    MEDIUM = 4,
    MEDIUM_SMALL = 5,
    SMALL = 6,
    VERY_SMALL = 7,
};

ZP_ENUM(FONT_SIZE, "Localization.FONT_SIZE") {
    e.Value("SUPER_LARGE", FONT_SIZE::SUPER_LARGE);
    e.Value("VERY_LARGE", FONT_SIZE::VERY_LARGE);
    e.Value("LARGE", FONT_SIZE::LARGE);
    e.Value("MEDIUM_LARGE", FONT_SIZE::MEDIUM_LARGE);
    e.Value("MEDIUM", FONT_SIZE::MEDIUM);
    e.Value("MEDIUM_SMALL", FONT_SIZE::MEDIUM_SMALL);
    e.Value("SMALL", FONT_SIZE::SMALL);
    e.Value("VERY_SMALL", FONT_SIZE::VERY_SMALL);
}
