// The tracking queue at its largest (3000 events) through our binary object stream and through nlohmann
// JSON, both ways and both from and to records, so the figures compare what the game would do with each.
// Prints a summary line with the ratios after the benchmark table.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <unistd.h>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/nrbf/Binding.h"
#include "sdk/TrackingEvent.h"

namespace {

using Nubrisk::SDK::TrackingEvent;

// Builds the same 3000 events on each call, with no random or clock input, so runs can be
// compared. Kinds 1, 2, 3 and 6 carry a value and the other four leave it empty, so both formats
// also handle absent values.
std::vector<TrackingEvent> Queue() {
    static const char* kNames[] = {"loading_start",
                                   "loading_end",
                                   "level_attempts_12",
                                   "completed_level_12",
                                   "impression_interstitial",
                                   "closed_interstitial",
                                   "video_reward_availability",
                                   "impression_cross_promo"};
    std::vector<TrackingEvent> events;
    std::string session = "3f2b8c1e-0d4a-4e7b-9a61-5c2f8e9d0b17";
    for (int i = 0; i < 3000; ++i) {
        // Each block of 250 events writes one letter into the last four characters of the id: i =
        // 500 gives block 2, which puts 'c' third from the end and turns ...ab17 into ...abc7.
        // Neighbouring events thus mostly share a session string.
        if (i % 250 == 0)
            session[session.size() - 4 + (i / 250) % 4] = static_cast<char>('a' + (i / 250) % 6);
        const int kind = i % 8;
        std::optional<std::string> value;
        if (kind == 1) value = std::to_string(3.25 + i % 7);
        if (kind == 2 || kind == 3) value = "SpitChain_" + std::to_string(i % 40);
        if (kind == 6) value = i % 2 ? "True" : "False";
        // The braces fill the fields by position, so their order must match TrackingEvent. The
        // product i * 1375 is computed as an int and peaks at 4,123,625, well within range.
        events.push_back({kNames[kind], value, 1766500000000 + i * 1375, session, "cfg_2024_11", "1.2-42"});
    }
    return events;
}

// The queue is built on the first call and shared by reference afterwards, so the four benchmarks
// work on identical records.
const std::vector<TrackingEvent>& Events() {
    static const std::vector<TrackingEvent> events = Queue();
    return events;
}

std::string JsonText() {
    nlohmann::ordered_json json = Events();
    return json.dump();
}

// Call after the timing loop, when iterations() holds the final count. bytes is the size of one
// iteration's output or input. Compare formats by items per second: bytes per second favours the
// one that spends more bytes on an event.
void Report(benchmark::State& state, size_t bytes) {
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Events().size()));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}

void NrbfWrite(benchmark::State& state) {
    size_t bytes = 0;
    for (auto _ : state) {
        std::vector<uint8_t> stream = engine::nrbf::Serialize(Events());
        bytes = stream.size();
        benchmark::DoNotOptimize(stream.data());
    }
    Report(state, bytes);
    state.counters["stream_bytes"] = static_cast<double>(bytes);
}

void NrbfRead(benchmark::State& state) {
    // Serialized outside the loop, so only the reading is timed.
    const std::vector<uint8_t> stream = engine::nrbf::Serialize(Events());
    for (auto _ : state) {
        auto events = engine::nrbf::Deserialize<std::vector<TrackingEvent>>(stream);
        benchmark::DoNotOptimize(events.data());
    }
    Report(state, stream.size());
}

void JsonDump(benchmark::State& state) {
    size_t bytes = 0;
    for (auto _ : state) {
        // Building the JSON tree is timed along with the dump, because NrbfWrite starts from the
        // records too.
        nlohmann::ordered_json json = Events();
        std::string text = json.dump();
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    Report(state, bytes);
    state.counters["text_bytes"] = static_cast<double>(bytes);
}

void JsonParse(benchmark::State& state) {
    const std::string text = JsonText();
    for (auto _ : state) {
        // Goes on from the parsed tree to the records, to end at the same result as NrbfRead.
        auto events = nlohmann::ordered_json::parse(text).get<std::vector<TrackingEvent>>();
        benchmark::DoNotOptimize(events.data());
    }
    Report(state, text.size());
}

// The function names become the keys that main looks up, so a rename must be made there too.
BENCHMARK(NrbfWrite)->Unit(benchmark::kMicrosecond);
BENCHMARK(NrbfRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(JsonDump)->Unit(benchmark::kMicrosecond);
BENCHMARK(JsonParse)->Unit(benchmark::kMicrosecond);

// Keeps each benchmark's time per iteration (the median when repeated) for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    // A reporter passed in explicitly has to choose its own colour mode; this keeps colour codes
    // out of pipes and files.
    SummaryReporter() : ConsoleReporter(::isatty(::fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Iteration || median) {
                // Repeated runs overwrite each other under one name, and the median, reported
                // after them, is what stays.
                times[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    auto& t = reporter.times;
    // With a filter such as --benchmark_filter=Nrbf some times are missing; operator[] would then
    // insert zeros and the ratios would mean nothing.
    if (t.count("NrbfRead") && t.count("JsonParse") && t.count("NrbfWrite") && t.count("JsonDump")) {
        std::printf(
            "nrbf summary: 3000 events, stream %zu bytes vs JSON %zu bytes; read %.2fx as fast as JSON "
            "parse, "
            "write %.2fx as fast as JSON dump\n",
            engine::nrbf::Serialize(Events()).size(), JsonText().size(), t["JsonParse"] / t["NrbfRead"],
            t["JsonDump"] / t["NrbfWrite"]);
    }
    return 0;
}
