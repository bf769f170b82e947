/*
 * Fills the looked-up text with two numbers by overriding ComposeText, which Refresh calls before
 * it sets the widget.
 */
#include "localisation/CalculatorQuestionLocalization.h"

#include <fmt/format.h>

#include "engine/core/Fields.h"
#include "sdk/Logger.h"

ZP_COMPONENT(CalculatorQuestionLocalization, "Localization.CalculatorQuestionLocalization") {
    type.Base<AutoLoadLocalization>();
    type.Field("result", &CalculatorQuestionLocalization::result);
    type.Field("steps", &CalculatorQuestionLocalization::steps);
}

std::string CalculatorQuestionLocalization::ComposeText(std::string text) {
    try {
        // The format is known only at run time, so fmt checks it here and throws format_error on a
        // mismatch.
        return fmt::format(fmt::runtime(text), result, steps);
    } catch (const fmt::format_error& e) {
        Nubrisk::Logger::Error(String_ID + " is no format of two numbers: " + e.what(), Localization::TAG);
        return text;
    }
}
