#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/nrbf/Document.h"
#include "engine/nrbf/Error.h"

namespace engine::nrbf {

// One line of a reading trace: a record (or a raw member value) and where it starts.
struct TraceEntry {
    size_t offset = 0;
    int depth = 0;
    std::string member;  // the member this value fills, if any
    std::string label;   // record type name, or the primitive type of a raw member value
    std::string detail;  // ids, names, values
};

struct ReadOptions {
    // Inline (nested) records deeper than this are refused; .NET itself only nests value types inline.
    int maxDepth = 64;
    // Upper bound on member and element slots for the whole stream; 0 means 1024 + 16 per input byte.
    // Null runs let a few bytes declare huge arrays, so a budget tied to the input keeps memory bounded.
    size_t maxSlots = 0;
    // When set, every record read is appended here, also when reading fails part-way (for `dump`).
    std::vector<TraceEntry>* trace = nullptr;
};

// Reads one object graph: header, records, MessageEnd. Bytes after MessageEnd are left alone (as .NET does).
// Every failure, whatever the input, is an Error naming the offset and the record; nothing is read outside
// `bytes` and allocations stay proportional to its size.
Document Read(std::span<const uint8_t> bytes, const ReadOptions& options = {});

}  // namespace engine::nrbf
