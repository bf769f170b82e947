// to-json and dump: reading any stream the reader accepts.
#include <nlohmann/json.hpp>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "engine/nrbf/DocumentJson.h"
#include "engine/nrbf/Reader.h"
#include "tools/zombie-data/Commands.h"
#include "tools/zombie-data/DataFiles.h"

// The document goes to standard output and remarks go to standard error, so the JSON can be
// redirected to a file without them.
int RunToJson(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: zombie-data to-json FILE\n", stderr);
        return 2;
    }
    try {
        const std::vector<uint8_t> bytes = DataFiles::ReadBytes(argv[1]);
        const engine::nrbf::Document document = engine::nrbf::Read(bytes);
        std::puts(engine::nrbf::ToJson(document).dump(2).c_str());
        // Bytes left after the end of the stream are a remark, not a failure: the exit code stays
        // 0. With endOffset 90 in a file of 100 bytes, 10 are reported.
        if (document.endOffset < bytes.size()) {
            std::fprintf(stderr, "zombie-data: %s: %zu bytes after MessageEnd ignored\n", argv[1],
                         bytes.size() - document.endOffset);
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zombie-data: %s: %s\n", argv[1], e.what());
        return 1;
    }
}

int RunDump(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: zombie-data dump FILE\n", stderr);
        return 2;
    }
    // Lives outside the try block so that the handler can still print the entries gathered before
    // an exception.
    std::vector<engine::nrbf::TraceEntry> trace;
    const auto print = [&trace] {
        for (const engine::nrbf::TraceEntry& entry : trace) {
            const std::string member = entry.member.empty() ? "" : entry.member + ": ";
            // The offset is eight hexadecimal digits, padded with zeros. The star takes its width
            // from depth * 2, so an entry at depth 3 is indented by six columns.
            std::printf("%08zx  %*s%s%s %s\n", entry.offset, entry.depth * 2, "", member.c_str(),
                        entry.label.c_str(), entry.detail.c_str());
        }
    };
    std::vector<uint8_t> bytes;
    try {
        bytes = DataFiles::ReadBytes(argv[1]);
        engine::nrbf::ReadOptions options;
        // The reader appends to the caller's vector through this pointer, so the trace must
        // outlive the Read call.
        options.trace = &trace;
        const engine::nrbf::Document document = engine::nrbf::Read(bytes, options);
        print();
        std::printf("%08zx  end of stream (%zu bytes in the file)\n", document.endOffset, bytes.size());
        return 0;
    } catch (const std::exception& e) {
        print();  // everything read before the failure helps to find it
        std::fprintf(stderr, "zombie-data: %s: %s\n", argv[1], e.what());
        return 1;
    }
}
