#include <iostream>
#include <string>

#include <gtest/gtest.h>

#include "DigitEvaluation.h"
#include "engine/nrbf/Binding.h"
#include "gestures/DollarRecognizer.h"
#include "gestures/RecognizerData.h"

namespace {

// The shipped digit templates against strokes drawn by a separate generator
// (tools/gestures/make_digit_eval.py).
TEST(DigitAccuracy, ShippedTemplatesReadTheEvaluationSet) {
    std::string templates;
    ASSERT_TRUE(ReadTextFile("assets/source/numbers.txt", templates)) << "run from the repository root";
    DollarRecognizer recognizer;
    recognizer.InitData(templates);
    EXPECT_EQ(recognizer.EnumerateGestures(),
              (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}));

    DigitEvaluation evaluation;
    std::string error;
    ASSERT_TRUE(DigitEvaluation::Run(recognizer, "tests/data/digits_eval.txt",
                                     "tests/data/digits_eval_labels.txt", evaluation, error))
        << error;
    std::cout << evaluation.Table();
    EXPECT_EQ(evaluation.unlabelled, 0);
    for (int d = 0; d < 10; ++d) EXPECT_GE(evaluation.digits[d].strokes, d <= 3 ? 30 : 10) << "digit " << d;
    // The games use 0 to 3.
    EXPECT_GE(evaluation.Total(0, 3).Accuracy(), 0.97);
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
