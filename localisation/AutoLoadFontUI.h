#pragma once
// The current language's font on a UI text (Text), and with ShouldUpdateFontSize the size the language
// gives fontSize (MEDIUM: 50 points by default); see AutoLoadFontOn.h.
#include "engine/ui/Text.h"
#include "localisation/AutoLoadFontOn.h"
#include "localisation/FontSize.h"

class AutoLoadFontUI : public AutoLoadFontOn<engine::Text> {
public:
    FONT_SIZE fontSize = FONT_SIZE::MEDIUM;
    bool ShouldUpdateFontSize = true;

protected:
    void AfterFontSet(engine::Text& widget, const LanguageInfo& info) override {
        if (ShouldUpdateFontSize) widget.fontSize = info.GetSize(fontSize);
    }
};
