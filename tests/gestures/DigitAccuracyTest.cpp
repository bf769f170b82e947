#include <iostream>
#include <limits>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "DigitEvaluation.h"
#include "engine/nrbf/Binding.h"
#include "gestures/DollarRecognizer.h"
#include "gestures/GestureReader.h"
#include "gestures/RecognizerData.h"

namespace {

// Digits the drawing games show: GlyphStrike's signs are 0 to 3, PortalGlyph numbers up to six portals.
constexpr int kGlyphStrikeDigits = 4;
constexpr int kPortalGlyphDigits = 6;
// Every digit of every set reads at least this often.
constexpr double kEveryDigit = 0.95;

struct EvaluationSet {
    const char* name;
    const char* strokes;
    const char* labels;
    int minimumPerDigit;  // strokes of each digit the set must hold
};

// Four sets drawn independently of the templates (tools/gestures/make_digit_templates.py): Catmull-Rom strokes
// (make_digit_eval.py), a pen steered by a spring (make_digit_hands.py), overlapping log-normal pen movements
// drawn the other ways (make_digit_ways.py: loops both ways round, other start points, back-strokes) and strokes
// typed point by point.
const EvaluationSet kSets[] = {
    {"splines", "tests/data/digits_eval.txt", "tests/data/digits_eval_labels.txt", 15},
    {"pen model", "tests/data/digits_eval_hands.txt", "tests/data/digits_eval_hands_labels.txt", 30},
    {"other ways", "tests/data/digits_ways.txt", "tests/data/digits_ways_labels.txt", 60},
    {"typed by hand", "tests/data/digits_drawn.txt", "tests/data/digits_drawn_labels.txt", 1},
};

DollarRecognizer ShippedRecognizer() {
    std::string templates;
    EXPECT_TRUE(ReadTextFile("assets/source/numbers.txt", templates)) << "run from the repository root";
    DollarRecognizer recognizer;
    recognizer.InitData(templates);
    return recognizer;
}

TEST(DigitAccuracy, ShippedTemplatesReadTheEvaluationSets) {
    const DollarRecognizer recognizer = ShippedRecognizer();
    EXPECT_EQ(recognizer.EnumerateGestures(),
              (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}));

    DigitEvaluation all;
    for (const EvaluationSet& set : kSets) {
        DigitEvaluation evaluation;
        std::string error;
        ASSERT_TRUE(DigitEvaluation::Run(recognizer, set.strokes, set.labels, evaluation, error)) << error;
        std::cout << set.name << " (" << set.strokes << "):\n" << evaluation.Table();
        EXPECT_EQ(evaluation.unlabelled, 0) << set.name;
        for (int d = 0; d < 10; ++d) {
            EXPECT_GE(evaluation.digits[d].strokes, set.minimumPerDigit) << set.name << ", digit " << d;
            EXPECT_GE(evaluation.digits[d].Accuracy(), kEveryDigit) << set.name << ", digit " << d;
            // The signs of GlyphStrike are read without a miss in every set.
            if (d < kGlyphStrikeDigits) {
                EXPECT_EQ(evaluation.digits[d].correct, evaluation.digits[d].strokes)
                    << set.name << ", digit " << d;
            }
            all.digits[d].strokes += evaluation.digits[d].strokes;
            all.digits[d].correct += evaluation.digits[d].correct;
        }
    }
    std::cout << "all sets:\n" << all.Table();
    for (int d = 0; d < kPortalGlyphDigits; ++d) EXPECT_GE(all.digits[d].Accuracy(), 0.97) << "digit " << d;
}

// Recognize screens the library in single precision and re-checks the near-best in double; it must pick the
// template the exact distance picks, with that template's score.
TEST(DigitAccuracy, ScreenedMatchIsTheExactBest) {
    const DollarRecognizer recognizer = ShippedRecognizer();
    std::string text;
    ASSERT_TRUE(ReadTextFile("tests/data/digits_eval_hands.txt", text));
    std::istringstream lines(text);
    std::string line;
    int checked = 0;
    while (std::getline(lines, line)) {
        const auto points = GestureReader::WindowToTouchZone(GestureReader::ParseWindowStroke(line));
        const DollarRecognizer::Unistroke candidate("", points);
        ASSERT_TRUE(candidate.IsValid());
        const DollarRecognizer::Unistroke* exact = nullptr;
        float exactDistance = std::numeric_limits<float>::infinity();
        for (const auto& stroke : recognizer.Library()) {
            const float distance = DollarRecognizer::optimalCosineDistance(stroke.Vector, candidate.Vector);
            if (distance < exactDistance) {
                exactDistance = distance;
                exact = &stroke;
            }
        }
        const auto result = recognizer.Recognize(points);
        ASSERT_EQ(result.Match, exact) << "line " << checked + 1;
        EXPECT_FLOAT_EQ(result.Score, 1.0f / exactDistance) << "line " << checked + 1;
        ++checked;
    }
    EXPECT_EQ(checked, 300);
}

// The build makes the shipped files from their sources; a stale or unreadable file would ship other
// templates.
TEST(DigitAccuracy, ShippedTemplateFilesHoldTheirSources) {
    for (const char* name : {"numbers", "recognizer"}) {
        std::string source;
        std::string shipped;
        ASSERT_TRUE(ReadTextFile(std::string("assets/source/") + name + ".txt", source)) << name;
        ASSERT_TRUE(ReadTextFile(std::string("assets/StreamingAssets/") + name + ".dat", shipped)) << name;
        const std::vector<uint8_t> bytes(shipped.begin(), shipped.end());
        const RecognizerData data = engine::nrbf::Deserialize<RecognizerData>(bytes);
        EXPECT_EQ(data.Content, source) << name << ".dat is older than its source; build zp_shipped_data";
        DollarRecognizer recognizer;
        recognizer.InitData(data.Content);
        EXPECT_EQ(recognizer.EnumerateGestures().size(), 10u) << name;
    }
}

}  // namespace
