#pragma once
// One language of the language table: its code, where its font comes from and the sizes of its texts.
// Built-in languages name their font and materials in the table; JA, ZH and KO name a font bundle in the
// shipped-data folder, and the fonts and materials are filled in from it while the language is loaded.
#include <memory>
#include <string>

#include "localisation/FontSize.h"

namespace engine {
class Font;
class Material;
}  // namespace engine

struct LanguageInfo {
    std::string Name;                 // "EN", "VI", "JA" ...
    std::string bundlePath;           // "Fonts/JA.bundle", relative to the shipped-data folder
    std::string fontPath;             // font asset in the bundle (looked up in lower case)
    std::string outlineMaterialPath;  // outline material in the bundle (looked up in lower case)
    std::shared_ptr<engine::Font> RegularFont;
    std::shared_ptr<engine::Material> RegularMaterial;
    std::shared_ptr<engine::Material> OutlineMaterial;
    int SuperLargeFontSize = 105;
    int VeryLargeFontSize = 85;
    int LargeFontSize = 70;
    int LargeMediumFontSize = 60;
    int MediumFontSize = 50;
    int MediumSmallFontSize = 45;
    int SmallFontSize = 40;
    int VerySmallFontSize = 35;

    // The size this language gives a named size; MEDIUM for any value not named.
    int GetSize(FONT_SIZE size) const;
};
