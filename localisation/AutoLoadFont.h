#pragma once
// The current language's font on a world-space text (TextRenderer); see AutoLoadFontOn.h.
#include "engine/render/TextRenderer.h"
#include "localisation/AutoLoadFontOn.h"

class AutoLoadFont : public AutoLoadFontOn<engine::TextRenderer> {};
