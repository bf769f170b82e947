#pragma once
// The localised text of String_ID on a world-space text (TextRenderer); see AutoLoadText.h.
#include "engine/render/TextRenderer.h"
#include "localisation/AutoLoadText.h"

class AutoLoadLocalization : public AutoLoadText<engine::TextRenderer> {};
