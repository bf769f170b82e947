#pragma once

#include <array>
#include <string>

#include "gestures/DollarRecognizer.h"

// Replays the digit evaluation set (tests/data) against a template library and counts the hits per digit.
struct DigitEvaluation {
    struct Row {
        int strokes = 0;
        int correct = 0;
        double Accuracy() const { return strokes ? double(correct) / strokes : 0.0; }
    };
    std::array<Row, 10> digits{};
    int unlabelled = 0;

    // Paths are relative to the repository root. Fails (returns false with `error`) when a file is missing.
    static bool Run(const DollarRecognizer& recognizer, const std::string& strokesPath,
                    const std::string& labelsPath, DigitEvaluation& out, std::string& error);
    Row Total(int firstDigit, int lastDigit) const;
    std::string Table() const;
};

// Whole file as text; false when it cannot be read.
bool ReadTextFile(const std::string& path, std::string& text);
