#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/nrbf/Format.h"

// The object graph of one stream as the reader found it, independent of any C++ record type: what `to-json`
// prints and what the binding layer reads records from.
namespace engine::nrbf {

// A member's declared type (MemberTypeInfo): the binary type and its additional information.
struct MemberType {
    BinaryType binary = BinaryType::Object;
    PrimitiveType primitive = PrimitiveType::None;  // Primitive and PrimitiveArray
    std::string className;                          // SystemClass and Class
    int32_t libraryId = 0;                          // Class
};

// Class metadata, shared by every object of the class through ClassWithId.
struct ClassInfo {
    RecordType record = RecordType::ClassWithMembersAndTypes;  // the record that declared it
    std::string name;
    int32_t libraryId = 0;  // 0 for system classes
    bool hasTypes = true;   // false for the two records without MemberTypeInfo
    std::vector<std::string> memberNames;
    std::vector<MemberType> memberTypes;  // empty when !hasTypes

    // Index of the member called `name`, or -1.
    int Find(std::string_view name) const;
};

// One member value or array element.
struct Value {
    enum class Kind : uint8_t { Null, Primitive, Node };

    Kind kind = Kind::Null;
    PrimitiveType type = PrimitiveType::None;  // Primitive
    uint32_t node = 0;                         // Node: index into Document::nodes
    // Primitive payload: integers sign- or zero-extended, Single/Double as their IEEE bits, Char as its code
    // point, DateTime/TimeSpan as the raw 64-bit value, Decimal as an index into Document::decimals.
    uint64_t bits = 0;

    bool IsNull() const { return kind == Kind::Null; }
    bool IsNode() const { return kind == Kind::Node; }
    bool IsPrimitive() const { return kind == Kind::Primitive; }
    bool IsInteger() const;
    bool IsFloating() const;
    int64_t AsInt64() const { return static_cast<int64_t>(bits); }
    uint64_t AsUInt64() const { return bits; }
    double AsDouble() const;  // Single or Double
    bool AsBool() const { return bits != 0; }
};

// Array shape (BinaryArray carries it all; the three single-array records are rank 1, zero-based).
struct ArrayInfo {
    BinaryArrayType shape = BinaryArrayType::Single;
    MemberType element;
    std::vector<int32_t> lengths;
    std::vector<int32_t> lowerBounds;  // empty unless an offset shape
};

// An object of the graph: a string, a class instance or an array.
struct Node {
    enum class Kind : uint8_t { String, Object, Array };

    Kind kind = Kind::String;
    RecordType record = RecordType::BinaryObjectString;
    int32_t id = 0;
    size_t offset = 0;  // where its record starts
    std::string text;   // String
    uint32_t info = 0;  // Object: index into Document::classes; Array: into Document::arrays
    // Members in declaration order, or array elements (row-major). Arrays of other than primitives stop at
    // their last element that is not null: see Document::ArrayLength for the full length.
    std::vector<Value> values;
};

struct Library {
    int32_t id = 0;
    std::string name;
    size_t offset = 0;
};

struct Document {
    int32_t rootId = 0;
    int32_t headerId = 0;
    uint32_t root = 0;     // index of the root node
    size_t endOffset = 0;  // just past MessageEnd; bytes after it are not part of the stream
    std::vector<Node> nodes;
    std::vector<ClassInfo> classes;
    std::vector<ArrayInfo> arrays;
    std::vector<Library> libraries;
    std::vector<std::string> decimals;
    std::unordered_map<int32_t, uint32_t> byId;  // object id -> node index

    const Node& Root() const { return nodes[root]; }
    const Node& NodeOf(const Value& value) const { return nodes[value.node]; }
    const ClassInfo& ClassOf(const Node& node) const { return classes[node.info]; }
    const ArrayInfo& ArrayOf(const Node& node) const { return arrays[node.info]; }
    // Element count of an array node (the product of its lengths); values beyond node.values are null.
    size_t ArrayLength(const Node& node) const;
    // The library's name, or "" for id 0 (system) and unknown ids.
    std::string_view LibraryName(int32_t id) const;
    const std::string& DecimalText(const Value& value) const { return decimals[value.bits]; }
    // A primitive value as text: integers in decimal, floating point in its shortest round-trip form, Char as
    // UTF-8, DateTime and TimeSpan as their raw ticks.
    std::string PrimitiveText(const Value& value) const;
};

}  // namespace engine::nrbf
