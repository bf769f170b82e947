/*
 * Scores a recognizer against recorded strokes whose digits are known. Run reads a stroke file and
 * a label file in step, sends each stroke through GestureReader's parsing, conversion and reading,
 * and tallies the result under the labelled digit. Total and Table then work from those tallies
 * alone.
 */
#include "DigitEvaluation.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "gestures/GestureReader.h"

bool ReadTextFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

bool DigitEvaluation::Run(const DollarRecognizer& recognizer, const std::string& strokesPath,
                          const std::string& labelsPath, DigitEvaluation& out, std::string& error) {
    std::ifstream strokes(strokesPath);
    std::ifstream labels(labelsPath);
    if (!strokes || !labels) {
        error = "cannot read " + strokesPath + " or " + labelsPath;
        return false;
    }
    // Cleared only once both files are open, so a failed Run leaves the caller's result as it was.
    out = DigitEvaluation{};
    std::string strokeLine;
    std::string label;
    while (std::getline(strokes, strokeLine)) {
        // One label line is taken per stroke even when it is bad, so later pairs stay aligned.
        // Strokes left over after the last label also count as unlabelled, while surplus labels
        // are ignored.
        if (!std::getline(labels, label) || label.size() != 1 || label[0] < '0' || label[0] > '9') {
            ++out.unlabelled;
            continue;
        }
        const auto pixels = GestureReader::ParseWindowStroke(strokeLine);
        const auto points = GestureReader::WindowToTouchZone(pixels);
        Row& row = out.digits[label[0] - '0'];
        ++row.strokes;
        // The comparison adds 1 for a hit and 0 for a miss.
        row.correct += GestureReader::Read(recognizer, points) == label;
    }
    return true;
}

// Both bounds are inclusive, and unlabelled strokes are not counted.
DigitEvaluation::Row DigitEvaluation::Total(int firstDigit, int lastDigit) const {
    Row total;
    for (int d = firstDigit; d <= lastDigit; ++d) {
        total.strokes += digits[d].strokes;
        total.correct += digits[d].correct;
    }
    return total;
}

std::string DigitEvaluation::Table() const {
    std::string text = "digit  strokes  correct  accuracy\n";
    char line[64];
    auto add = [&](const char* name, const Row& row) {
        std::snprintf(line, sizeof line, "%-5s  %7d  %7d  %7.1f%%\n", name, row.strokes, row.correct,
                      100.0 * row.Accuracy());
        text += line;
    };
    for (int d = 0; d < 10; ++d) add(std::to_string(d).c_str(), digits[d]);
    add("0-3", Total(0, 3));
    add("all", Total(0, 9));
    return text;
}
