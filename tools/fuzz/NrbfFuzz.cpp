// Fuzz target of the binary object stream reader: any input must end in a Document or an engine::nrbf::Error.
// Anything else escaping, a sanitizer report, or a stream that reads back differently after being written
// again is a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/nrbf/Binding.h"
#include "engine/nrbf/DocumentJson.h"
#include "engine/nrbf/Reader.h"
#include "gestures/RecognizerData.h"
#include "sdk/GameConfig.h"
#include "sdk/TrackingEvent.h"

namespace {

volatile size_t sink;  // keeps the optimiser from dropping the work

// Whatever binds must survive being written and read again unchanged.
template <class T>
void BindAndRewrite(const engine::nrbf::Document& document) {
    T record;
    try {
        record = engine::nrbf::FromDocument<T>(document);
    } catch (const engine::nrbf::Error&) {
        return;
    }
    const std::vector<uint8_t> again = engine::nrbf::Serialize(record);
    if (!(engine::nrbf::Deserialize<T>(again) == record)) std::abort();
    sink = again.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<engine::nrbf::TraceEntry> trace;
    engine::nrbf::ReadOptions options;
    if (size % 2 == 1) options.trace = &trace;  // half the inputs also go through the tracing paths
    try {
        const engine::nrbf::Document document =
            engine::nrbf::Read(std::span<const uint8_t>(data, size), options);
        sink = engine::nrbf::ToJson(document).dump().size();
        BindAndRewrite<Nubrisk::GameConfig>(document);
        BindAndRewrite<std::vector<Nubrisk::SDK::TrackingEvent>>(document);
        BindAndRewrite<RecognizerData>(document);
    } catch (const engine::nrbf::Error&) {
    }
    sink = trace.size();
    return 0;
}
