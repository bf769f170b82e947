#pragma once
// A localised question with two numbers: the text of String_ID is a format, {0} = result and {1} = steps
// ("Reach {0} humans in {1} moves"). A text that is not a valid format is shown as it is, with an error line.
#include <string>

#include "localisation/AutoLoadLocalization.h"

class CalculatorQuestionLocalization : public AutoLoadLocalization {
public:
    float result = 1.0f;
    float steps = 2.0f;

protected:
    std::string ComposeText(std::string text) override;
};
