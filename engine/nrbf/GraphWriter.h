#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/nrbf/Format.h"

namespace engine::nrbf {

// Writer-side type of one member (the MemberTypeInfo entry it gets).
struct MemberDecl {
    std::string name;
    BinaryType binary = BinaryType::Object;
    PrimitiveType primitive = PrimitiveType::None;  // Primitive, PrimitiveArray
    std::string className;                          // SystemClass, Class
    std::string library;                            // Class
};

// Writer-side class metadata; one long-lived instance per class, so its address identifies the class.
struct ClassDecl {
    std::string name;
    std::string library;  // empty for a system class
    std::vector<MemberDecl> members;
};

// Writes one object graph the way .NET's BinaryFormatter lays it out: the root first, then every object that
// was referenced, breadth first, each getting its id when it is first referenced; strings inline at their
// first use and referenced after; a library record just before the first record that needs it; full class
// metadata once per class and ClassWithId after that. Ids are counted as .NET counts them (every lookup of a
// text or object takes a number, found or not, unless it repeats the lookup just before), so for the same
// records our streams are byte for byte those of .NET.
class GraphWriter {
public:
    // Writes the object at `object` as the record with object id `id` (a class record or an array record
    // followed by its values).
    using WriteFn = void (*)(GraphWriter& writer, const void* object, int32_t id);

    explicit GraphWriter(std::vector<uint8_t>& out) : _out(out) {}

    // Header, the root and everything it references, MessageEnd.
    void WriteStream(const void* root, WriteFn write);

    // Record openers, called from a WriteFn; the values must follow in member or element order.
    void BeginObject(int32_t id, const ClassDecl& decl);
    void BeginStringArray(int32_t id, int32_t length);
    void BeginClassArray(int32_t id, int32_t length, std::string_view className, std::string_view library);

    // Values. Primitive members are written bare (no record), in the member's declared type.
    void Raw(bool value) { Put<uint8_t>(value ? 1 : 0); }
    void Raw(int8_t value) { Put(value); }
    void Raw(uint8_t value) { Put(value); }
    void Raw(int16_t value) { Put(value); }
    void Raw(uint16_t value) { Put(value); }
    void Raw(int32_t value) { Put(value); }
    void Raw(uint32_t value) { Put(value); }
    void Raw(int64_t value) { Put(value); }
    void Raw(uint64_t value) { Put(value); }
    void Raw(float value) { Put(value); }
    void Raw(double value) { Put(value); }
    // BinaryObjectString the first time a text is written, a MemberReference to it afterwards. Invalid
    // UTF-8 is replaced by U+FFFD (as .NET's encoder does), so every stream we write reads back.
    void String(std::string_view text);
    void Null();
    // A run of null array elements (ObjectNull, ObjectNullMultiple256 or ObjectNullMultiple).
    void Nulls(int32_t count);
    // A MemberReference now; the object itself is written after the objects already waiting. `object`
    // must stay alive until WriteStream returns.
    void Deferred(const void* object, WriteFn write);

private:
    struct Pending {
        const void* object;
        WriteFn write;
        int32_t id;
    };

    template <class T>
    void Put(T value) {
        static_assert(std::endian::native == std::endian::little, "the stream is little-endian");
        const size_t at = _out.size();
        _out.resize(at + sizeof(T));
        std::memcpy(_out.data() + at, &value, sizeof(T));
    }
    void PutRecord(RecordType type) { Put(static_cast<uint8_t>(type)); }
    void PutText(std::string_view text);  // LengthPrefixedString
    int32_t NextId() { return _nextId++; }
    int32_t LibraryId(std::string_view name);

    std::vector<uint8_t>& _out;
    int32_t _nextId = 1;
    // The lookup just before, which .NET answers without taking a new number.
    bool _previousIsText = false;
    std::string_view _previousText;
    int32_t _previousId = 0;
    std::vector<Pending> _pending;
    size_t _next = 0;
    std::unordered_map<std::string_view, int32_t> _strings;  // views into the caller's objects
    std::unordered_map<const ClassDecl*, int32_t> _classes;  // class -> object id that carried its metadata
    std::vector<std::pair<std::string, int32_t>> _libraries;
};

}  // namespace engine::nrbf
