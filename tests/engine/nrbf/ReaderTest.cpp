// The reader on input nobody should trust: every failure is an engine::nrbf::Error that names the offset and
// the record, nothing is read out of bounds (run under the sanitizer build), allocations stay bounded.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

#include "engine/nrbf/Binding.h"
#include "engine/nrbf/DocumentJson.h"
#include "engine/nrbf/Reader.h"
#include "sdk/GameConfig.h"
#include "sdk/TrackingEvent.h"
#include "tests/engine/nrbf/StreamBytes.h"

namespace {

using namespace nrbf_test;
using engine::nrbf::Document;
using engine::nrbf::Error;

// A library (9 bytes at offset 17) and a class "C" with one String member "s" whose value starts at 44.
const std::vector<uint8_t> kLibrary = Bytes({0x0C, I32(2), 0x03, "Lib"});
// These 18 bytes follow the 17-byte header and 9-byte library, so the record starts at 26, its
// name at 31, the member count at 33, the member's binary type at 39 and the library id at 40. The
// offsets expected below depend on this layout; lengthening a name here shifts them.
const std::vector<uint8_t> kStringClass = Bytes({0x05, I32(1), 0x01, "C", I32(1), 0x01, "s", 0x01, I32(2)});
// Stops right before the value of "s", so a test appends whatever record it wants in that string
// slot. It must stay below the two constants it joins, because namespace-scope objects in one
// source file are initialized in order of definition.
const std::vector<uint8_t> kStringClassHead = Header() + kLibrary + kStringClass;

// Class "N" with one Object member "n", then `count` objects each nested in the previous one's member.
std::vector<uint8_t> NestedObjects(int count) {
    // Object 1 carries the class metadata that the nested records reuse through their metadata id
    // 1. Binary type 0x02 is Object, which has no additional info, so the member can hold another
    // object inline.
    std::vector<uint8_t> bytes =
        Header() + kLibrary + Bytes({0x05, I32(1), 0x01, "N", I32(1), 0x01, "n", 0x02, I32(2)});
    // Each level adds 9 bytes: record type, object id, metadata id. Level i therefore starts at 44
    // + 9 * i. Ids count down from -1 so that they stay distinct from the root's id 1.
    for (int i = 0; i < count; ++i)
        bytes = bytes + Bytes({0x01, I32(-(i + 1)), I32(1)});  // ClassWithId, inline
    // The null fills the innermost object's member and thereby completes all the levels at once;
    // MessageEnd follows.
    return bytes + Bytes({0x0A, 0x0B});
}

// A BinaryArray with the same length in each dimension. The lengths start at offset 27, 4 bytes
// apart. With rank 3 and length 0x10000, the first length still fits, but the second makes the
// product 2^32, so the error is expected at 31, the second length, before the third is read.
std::vector<uint8_t> RankedArray(int32_t shape, int32_t rank, int32_t length) {
    std::vector<uint8_t> bytes = Header() + Bytes({0x07, I32(1), shape, I32(rank)});
    for (int32_t i = 0; i < rank; ++i) bytes = bytes + Bytes({I32(length)});
    // Elements of type Object, filled by one null run with a 32-bit count. The run covers `length`
    // slots, which is the whole array only for rank 1 or a length of 1.
    return bytes + Bytes({0x02, 0x0E, I32(length), 0x0B});
}

// Each case breaks one rule and pins where the reader notices it. The offset is that of the
// offending field where a field is at fault, otherwise that of the record. For example, in a
// top-level string the record is at 17, the id at 18 and the length prefix at 22, so bad text
// reports 22.
TEST(Reader, MalformedInputFailsWithOffsetAndRecord) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        size_t offset;
        const char* fragment;  // expected in the message
    };
    // Some offsets need a sum. The oversized prefix has four bytes of 7 bits plus 0x0F, making 32
    // bits. In the nesting case the root is level 1, so the object at 44 + 63 * 9 is level 65, the
    // first one past the limit. An undefined root is reported at 1, the root id field of the
    // header.
    const Case cases[] = {
        {"empty input", {}, 0, "empty"},
        {"no header", Bytes({0x0B}), 0, "starts with SerializedStreamHeader"},
        {"truncated header", Bytes({0x00, I32(1), 0x01}), 5, "4 more bytes needed, 1 left"},
        {"version 2.0", Bytes({0x00, I32(1), I32(-1), I32(2), I32(0), 0x0B}), 9, "version 2.0"},
        {"no MessageEnd", Header(), 17, "ends without MessageEnd"},
        {"null at the top level", Header() + Bytes({0x0A}), 17, "ObjectNull cannot stand at the top level"},
        {"unknown record type", Header() + Bytes({0x63}), 17, "record type 99"},
        {"method call", Header() + Bytes({0x15}), 17, "method call"},
        {"text longer than the input", Header() + Bytes({0x06, I32(1), 0x10, "abc"}), 22,
         "claims 16 bytes, 3 left"},
        {"length prefix beyond 31 bits", Header() + Bytes({0x06, I32(1), 0xFF, 0xFF, 0xFF, 0xFF, 0x0F}), 22,
         "31 bits"},
        {"invalid UTF-8", Header() + Bytes({0x06, I32(1), 0x02, 0xC3, 0x28, 0x0B}), 22, "UTF-8"},
        {"overlong UTF-8", Header() + Bytes({0x06, I32(1), 0x02, 0xC0, 0x80, 0x0B}), 22, "UTF-8"},
        {"UTF-8 surrogate", Header() + Bytes({0x06, I32(1), 0x03, 0xED, 0xA0, 0x80, 0x0B}), 22, "UTF-8"},
        {"negative member count", Header() + Bytes({0x05, I32(1), 0x01, "C", I32(-1)}), 24, "negative"},
        {"member count beyond the input", Header() + Bytes({0x05, I32(1), 0x01, "C", I32(1000000)}), 24,
         "needs at least 1000000 bytes"},
        {"unknown binary type",
         Header() + kLibrary + Bytes({0x05, I32(1), 0x01, "C", I32(1), 0x01, "s", 0x08}), 39,
         "8 is not a binary type"},
        {"primitive member of type Null",
         Header() + kLibrary + Bytes({0x05, I32(1), 0x01, "C", I32(1), 0x01, "s", 0x00, 0x11}), 40,
         "17 is not a primitive type"},
        {"library never declared",
         Header() + Bytes({0x05, I32(1), 0x01, "C", I32(1), 0x01, "s", 0x01, I32(7)}), 31,
         "library id 7 has no BinaryLibrary"},
        {"library declared twice", Header() + kLibrary + kLibrary, 27, "library id 2 is defined twice"},
        {"ClassWithId without metadata", Header() + Bytes({0x01, I32(1), I32(9)}), 22, "metadata id 9"},
        {"object id defined twice", Header() + Bytes({0x06, I32(1), 0x00, 0x06, I32(1), 0x00, 0x0B}), 24,
         "object id 1 is defined twice"},
        {"reference to an undefined object", kStringClassHead + Bytes({0x09, I32(42), 0x0B}), 44,
         "object id 42 is referenced but never defined"},
        {"root never defined", Header(5) + Bytes({0x06, I32(1), 0x00, 0x0B}), 1, "root object id 5"},
        {"null run in a member", kStringClassHead + Bytes({0x0D, 0x02, 0x0B}), 44, "only stand in an array"},
        {"null run past the array's end", Header() + Bytes({0x11, I32(1), I32(2), 0x0D, 0x03, 0x0B}), 26,
         "overruns the array"},
        {"null run of zero", Header() + Bytes({0x11, I32(1), I32(2), 0x0D, 0x00}), 27, "a run of 0 nulls"},
        {"negative array length", Header() + Bytes({0x11, I32(1), I32(-1)}), 22, "negative"},
        {"primitive array beyond the input", Header() + Bytes({0x0F, I32(1), I32(1000), 0x08, I32(0)}), 27,
         "need 4000 bytes"},
        {"string array holding an object", Header() + Bytes({0x11, I32(1), I32(1), 0x05}), 26,
         "a string slot holds a ClassWithMembersAndTypes"},
        {"string member holding an object", kStringClassHead + Bytes({0x01, I32(3), I32(1)}), 44,
         "a string slot holds a ClassWithId"},
        {"array rank 0", Header() + Bytes({0x07, I32(1), 0x02, I32(0)}), 23, "rank 0"},
        {"single array of rank 2", Header() + Bytes({0x07, I32(1), 0x00, I32(2)}), 23,
         "Single array has rank 2"},
        {"rectangular array beyond .NET's size", RankedArray(0x02, 3, 0x10000), 31, "more than 2147483647"},
        {"nesting deeper than 64", NestedObjects(70), 44 + 63 * 9, "nest deeper than 64"},
        {"invalid Char", Header() + Bytes({0x0F, I32(1), I32(1), 0x03, 0xFF, 0x0B}), 27, "Char"},
    };
    // The case name goes into each failure message, since the loop shares its assertions among all
    // the cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // The returned document is dropped: the call has to throw. An exception of another
            // type is not caught here and fails the test.
            engine::nrbf::Read(c.bytes);
            ADD_FAILURE() << "read without error: " << Hex(c.bytes);
        } catch (const Error& e) {
            // The offset is compared exactly but the message only by fragment, so wording around
            // the fragment can change without touching the table.
            EXPECT_EQ(e.offset(), c.offset) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
            // Even an error raised before the first record, as with empty input, has to carry a
            // record description.
            EXPECT_FALSE(e.record().empty());
        }
    }
}

// A few bytes of null runs could declare an array of billions; such arrays must not cost memory.
TEST(Reader, NullRunsCostNoMemory) {
    // ArraySingleObject of 2^31 - 1 elements: one string at index 1, then one run for the rest.
    const std::vector<uint8_t> bytes = Header() + Bytes({0x10, I32(1), I32(0x7FFFFFFF), 0x0A, 0x06, I32(2),
                                                         0x01, "x", 0x0E, I32(0x7FFFFFFD), 0x0B});
    // The null and the string take indexes 0 and 1, and the run of 0x7FFFFFFD takes the rest: 2 +
    // 2147483645 = 2147483647, exactly the declared length.
    const Document doc = engine::nrbf::Read(bytes);
    EXPECT_EQ(doc.ArrayLength(doc.Root()), 0x7FFFFFFFu);
    // Trailing nulls are not stored, so `values` can be shorter than the array; code that walks an
    // array must take its length from ArrayLength. The assertion is fatal because the next lines
    // index both values.
    ASSERT_EQ(doc.Root().values.size(), 2u);
    EXPECT_TRUE(doc.Root().values[0].IsNull());
    EXPECT_EQ(doc.NodeOf(doc.Root().values[1]).text, "x");

    // A run in front of an element would have to be stored: that is what the budget refuses.
    const std::vector<uint8_t> padded =
        Header() + Bytes({0x10, I32(1), I32(0x7FFFFFFF), 0x0E, I32(0x7FFFFFF0), 0x06, I32(2), 0x01, "x"});
    // Here 0x7FFFFFF0 nulls stand before the string, so its index can't be kept without storing
    // them. The stream also stops 14 elements short of the array's end, so an Error by itself
    // would prove little; the message has to be the budget's.
    try {
        engine::nrbf::Read(padded);
        ADD_FAILURE() << "a two-billion-element array was stored";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("more than a stream of"), std::string::npos) << e.what();
    }
}

// Truncations and byte flips of real streams: anything but an Error escaping is a defect (and a crash or an
// out-of-bounds read shows under the sanitizer build).
TEST(Reader, DamagedStreamsOnlyEverFailWithError) {
    // The records are chosen for variety: the repeated level name yields a MemberReference, the
    // default AdsFrequencyDef a second class, and the second event below a ClassWithId, so damage
    // lands in many kinds of record.
    Nubrisk::GameConfig config;
    config.levelsData = std::vector<std::string>{"RidgeGlide_1", "SpitChain_1", "RidgeGlide_1"};
    config.adsFrequencyDef = AdsFrequencyDef{};
    const std::vector<Nubrisk::SDK::TrackingEvent> events = {
        {"open", std::nullopt, 1, "a", "localConfig", "1.0-1"},
        {"open", "1", 2, "a", "localConfig", "1.0-1"}};
    // The order matters: the loop below picks the record type to bind by whether a stream is the
    // first element.
    const std::vector<std::vector<uint8_t>> streams = {engine::nrbf::Serialize(config),
                                                       engine::nrbf::Serialize(events)};
    int accepted = 0;
    for (const std::vector<uint8_t>& stream : streams) {
        // MessageEnd is the last byte written, so no proper prefix is complete, from the empty one
        // up to the one lacking just that byte.
        for (size_t length = 0; length < stream.size(); ++length) {
            const std::vector<uint8_t> prefix(stream.begin(), stream.begin() + length);
            EXPECT_THROW(engine::nrbf::Read(prefix), Error) << "prefix of " << length;
        }
        for (size_t at = 0; at < stream.size(); ++at) {
            // The values hit edges of the encoding: 0x7F is the largest one-byte length, 0x80 sets
            // a length's continuation bit, and 0xFF in the top byte of an Int32 makes it negative.
            for (uint8_t replacement : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
                std::vector<uint8_t> damaged = stream;
                // Writing the same value back would leave the stream undamaged, and it would then
                // be counted as an accepted damaged stream.
                if (damaged[at] == replacement) continue;
                damaged[at] = replacement;
                try {
                    const Document doc = engine::nrbf::Read(damaged);
                    // Counted as soon as Read succeeds, before printing and binding. A stream that
                    // reads but then fails to bind with an Error still counts.
                    ++accepted;
                    (void)engine::nrbf::ToJson(doc).dump();
                    // `stream` is a reference into `streams`, so comparing addresses tells which
                    // one is being damaged. Iterating by value would break this and bind both as
                    // events.
                    if (&stream == &streams[0]) {
                        (void)engine::nrbf::FromDocument<Nubrisk::GameConfig>(doc);
                    } else {
                        (void)engine::nrbf::FromDocument<std::vector<Nubrisk::SDK::TrackingEvent>>(doc);
                    }
                } catch (const Error&) {
                } catch (const std::exception& e) {
                    // Position and value are enough to rebuild the damaged stream; the sweep then
                    // goes on with the next replacement.
                    ADD_FAILURE() << "byte " << at << " = " << int(replacement) << ": " << e.what();
                }
            }
        }
    }
    EXPECT_GT(accepted, 0);  // flips inside texts and numbers still read: the sweep reached the binding too
}

// `dump` relies on the trace: every record at its own offset, raw member values at theirs.
TEST(Reader, TraceListsRecordsAtTheirOffsets) {
    // Two events are needed: the first brings the class metadata and the second reuses it, which
    // puts a ClassWithId in the trace.
    const std::vector<Nubrisk::SDK::TrackingEvent> events = {{"a", std::nullopt, 5, "s", "c", "v"},
                                                             {"b", "c", 6, "s", "c", "v"}};
    const std::vector<uint8_t> bytes = engine::nrbf::Serialize(events);
    std::vector<engine::nrbf::TraceEntry> trace;
    engine::nrbf::ReadOptions options;
    // The options hold a pointer to the caller's vector, so `trace` has to outlive the call to
    // Read.
    options.trace = &trace;
    engine::nrbf::Read(bytes, options);
    std::string seen;
    for (const engine::nrbf::TraceEntry& entry : trace) {
        // Fatal, because the offset is used below to index `bytes`.
        ASSERT_LT(entry.offset, bytes.size());
        if (entry.label == "Int32" || entry.label == "Int64") {
            // A bare Int32 or Int64 has no record type byte in front, so the member name is what
            // identifies it in the trace.
            EXPECT_FALSE(entry.member.empty())
                << "a raw value at " << entry.offset;  // no record byte to check
            continue;
        }
        // A record's trace offset is where its record type byte is.
        const auto type = static_cast<engine::nrbf::RecordType>(bytes[entry.offset]);
        EXPECT_EQ(entry.label, engine::nrbf::ToString(type)) << "at " << entry.offset;
        seen += entry.label + " ";
    }
    // This is the breadth-first layout: the library, the list with its reference to the array, the
    // array with its two references, then the first event. The list's _size and _version were
    // skipped above as raw values, so they don't interrupt the sequence.
    EXPECT_NE(
        seen.find("BinaryLibrary SystemClassWithMembersAndTypes MemberReference BinaryArray MemberReference "
                  "MemberReference ClassWithMembersAndTypes"),
        std::string::npos)
        << seen;
    EXPECT_NE(seen.find("ClassWithId"), std::string::npos) << seen;
    EXPECT_EQ(trace.back().label, "MessageEnd");
}

// Graphs are not trees: cycles and long chains must print in bounded depth, every object once.
TEST(Reader, JsonOfCyclesAndLongChains) {
    // Class "N" with a Class member "next" of class N: object 1 -> 2 -> ... -> count -> 1.
    const auto chain = [](int count) {
        std::vector<uint8_t> bytes = Header() + kLibrary +
                                     Bytes({0x05, I32(1), 0x01, "N", I32(1), 0x04, "next", 0x04, 0x01, "N",
                                            I32(2), I32(2), 0x09, I32(2)});
        // The last object points back to 1 and closes the cycle. The other links are forward
        // references to objects not yet read, so the reader can't resolve a reference at the point
        // where it meets it.
        for (int id = 2; id <= count; ++id) {
            bytes = bytes + Bytes({0x01, I32(id), I32(1), 0x09, I32(id == count ? 1 : id + 1)});
        }
        return bytes + Bytes({0x0B});
    };
    {
        const nlohmann::ordered_json json = engine::nrbf::ToJson(engine::nrbf::Read(chain(2)));
        const auto& next = json["root"]["members"][0]["value"];
        // Object 2 is printed in place where object 1 refers to it. Its own link leads back to an
        // object already printed, so it becomes a bare $ref and the cycle ends there.
        EXPECT_EQ(next["$id"], 2);
        EXPECT_EQ(next["members"][0]["value"], nlohmann::ordered_json({{"$ref", 1}}));
        EXPECT_FALSE(json.contains("objects"));
    }
    {
        // A thousand links are too many to print inside one another, so part of the chain has to
        // move to the separate "objects" list.
        const nlohmann::ordered_json json = engine::nrbf::ToJson(engine::nrbf::Read(chain(1000)));
        ASSERT_TRUE(json.contains("objects"));
        size_t printed = 0;
        // A std::function, since the lambda calls itself by name. It counts nodes with "$id", the
        // printed objects, and passes over "$ref" nodes, so a total of 1000 means that cutting the
        // chain neither dropped objects nor printed extra copies.
        std::function<void(const nlohmann::ordered_json&)> count = [&](const nlohmann::ordered_json& node) {
            if (node.is_object() && node.contains("$id")) ++printed;
            if (node.is_structured())
                for (const auto& child : node) count(child);
        };
        count(json);
        EXPECT_EQ(printed, 1000u);
    }
}

TEST(Reader, JsonShowsTypesOfUntypedValues) {
    // ArraySingleObject holding a typed Int32, a Double and a Boolean, then a DateTime.
    const std::vector<uint8_t> bytes =
        Header() + Bytes({0x10, I32(1), I32(4), 0x08, 0x08, I32(-7), 0x08, 0x06, I64(0x3FB999999999999A),
                          0x08, 0x01, 0x01, 0x08, 0x0D, I64(0x48D8B1A9B4A40000), 0x0B});
    // `items` is a copy on purpose: the document returned by ToJson is a temporary, and a
    // reference into it would dangle after this statement.
    const nlohmann::ordered_json items = engine::nrbf::ToJson(engine::nrbf::Read(bytes))["root"]["items"];
    EXPECT_EQ(items[0], nlohmann::ordered_json({{"$type", "Int32"}, {"value", -7}}));
    // Exact comparison works because 0x3FB999999999999A is the double that the literal 0.1
    // denotes.
    EXPECT_EQ(items[1], nlohmann::ordered_json({{"$type", "Double"}, {"value", 0.1}}));
    EXPECT_EQ(items[2], nlohmann::ordered_json({{"$type", "Boolean"}, {"value", true}}));
    // The top byte is 0x48, binary 01001000, whose first two bits are 01, hence kind 1.
    EXPECT_EQ(items[3]["value"]["kind"], 1);  // the top two bits: DateTimeKind.Utc
}

TEST(Reader, BytesAfterMessageEndAreNotPartOfTheStream) {
    const std::vector<uint8_t> bytes = Header() + Bytes({0x06, I32(1), 0x01, "x", 0x0B, 0xDE, 0xAD});
    const Document doc = engine::nrbf::Read(bytes);
    // `endOffset` is one past MessageEnd: 17 header bytes, 7 for the string record and 1 for
    // MessageEnd give 25, and the input has 27 bytes. A caller can continue from there with
    // whatever follows the stream.
    EXPECT_EQ(doc.endOffset, bytes.size() - 2);
    EXPECT_EQ(doc.Root().text, "x");
}

}  // namespace
