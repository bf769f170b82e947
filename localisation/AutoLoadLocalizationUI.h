#pragma once
// The localised text of String_ID on a UI text (Text); see AutoLoadText.h.
#include "engine/ui/Text.h"
#include "localisation/AutoLoadText.h"

class AutoLoadLocalizationUI : public AutoLoadText<engine::Text> {};
