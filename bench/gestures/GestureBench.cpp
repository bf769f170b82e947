// Recognising one drawn digit against the shipped templates, and how well they read the evaluation set.
#include <cstdio>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "gestures/DollarRecognizer.h"
#include "gestures/GestureReader.h"
#include "tests/gestures/DigitEvaluation.h"

namespace {

constexpr double kFrameBudgetMicroseconds = 20.0;  // one touch release must not dent a 16.7 ms frame
// ZP_SOURCE_DIR must be defined at compile time as a string; all the data paths below are built
// from it.
const std::string kRoot = ZP_SOURCE_DIR;

// Succeeds only if the file can be read and at least one template came out of it, so a file that
// yields none counts as a failure too.
bool LoadShippedTemplates(DollarRecognizer& recognizer) {
    std::string text;
    if (!ReadTextFile(kRoot + "/assets/source/numbers.txt", text)) return false;
    recognizer.InitData(text);
    return !recognizer.Library().empty();
}

// A 2 from the evaluation set, stretched to 100 raw points the way a slow finger would report it.
std::vector<glm::vec2> HundredPointStroke() {
    std::string text;
    ReadTextFile(kRoot + "/tests/data/digits_eval.txt", text);
    std::string labels;
    ReadTextFile(kRoot + "/tests/data/digits_eval_labels.txt", labels);
    // With labels "0", "1", "2" on three lines, the 2 sits at offset 4, and 4 / 2 = 2 line feeds
    // are skipped to reach its stroke. The two files must therefore list their entries in the same
    // order.
    const size_t line = labels.find('2') / 2;  // one character and a line feed per label
    size_t start = 0;
    for (size_t i = 0; i < line && start != std::string::npos; ++i) start = text.find('\n', start) + 1;
    // On a last line without a line feed, find gives npos and substr stops at the end of the text.
    const std::string stroke = text.substr(start, text.find('\n', start) - start);
    const auto points = GestureReader::WindowToTouchZone(GestureReader::ParseWindowStroke(stroke));
    return DollarRecognizer::resample(points, 100);
}

void BM_Recognize100Points(benchmark::State& state) {
    DollarRecognizer recognizer;
    if (!LoadShippedTemplates(recognizer)) {
        state.SkipWithError("assets/source/numbers.txt missing or empty");
        return;
    }
    // Built before the loop, so reading and resampling stay out of the measured time.
    const auto stroke = HundredPointStroke();
    if (stroke.size() != 100) {
        state.SkipWithError("tests/data/digits_eval.txt has no 2");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(recognizer.Recognize(stroke));
    state.counters["templates"] = static_cast<double>(recognizer.Library().size());
}
BENCHMARK(BM_Recognize100Points)->Unit(benchmark::kMicrosecond);

void BM_LoadShippedTemplates(benchmark::State& state) {
    for (auto _ : state) {
        // A new recognizer each time, so every iteration pays for the file read and the template
        // set-up.
        DollarRecognizer recognizer;
        benchmark::DoNotOptimize(LoadShippedTemplates(recognizer));
    }
}
BENCHMARK(BM_LoadShippedTemplates)->Unit(benchmark::kMicrosecond);

void PrintAccuracy() {
    DollarRecognizer recognizer;
    if (!LoadShippedTemplates(recognizer)) {
        std::printf("accuracy: cannot read the templates\n");
        return;
    }
    for (const char* set : {"digits_eval", "digits_eval_hands", "digits_ways", "digits_drawn"}) {
        DigitEvaluation evaluation;
        std::string error;
        const std::string base = kRoot + "/tests/data/" + set;
        // A set that fails prints its error and the remaining sets still run.
        if (!DigitEvaluation::Run(recognizer, base + ".txt", base + "_labels.txt", evaluation, error)) {
            std::printf("accuracy: %s\n", error.c_str());
            continue;
        }
        std::printf("Shipped digit templates (%zu) against tests/data/%s.txt:\n%s",
                    recognizer.Library().size(), set, evaluation.Table().c_str());
    }
    // The goals are only printed for the reader; nothing here compares the results with them.
    std::printf("goal: 0-3 at 100%%, 0-5 at least 97%%; time budget per 100-point stroke %.0f us\n\n",
                kFrameBudgetMicroseconds);
}

}  // namespace

int main(int argc, char** argv) {
    // Runs ahead of argument parsing, so the report appears on standard output whatever benchmark
    // filter is given.
    PrintAccuracy();
    benchmark::Initialize(&argc, argv);
    // Initialize has already removed the flags it knows, so whatever is left is an error.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
