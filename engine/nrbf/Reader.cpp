/*
 * Parses a .NET binary-formatted stream into a Document, or throws an Error that names the offset
 * and the record. Run reads the header and the top-level records; class and array records read
 * their values through ReadItem, which calls back into them for nested records. Nodes live in one
 * flat vector and point to each other by index. References are only noted while reading and are
 * resolved after MessageEnd, because their targets may come later. A budget of value slots and a
 * depth limit bound the memory and the recursion that a stream can ask for.
 */
#include "engine/nrbf/Reader.h"

#include <fmt/format.h>

#include <bit>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <utility>

#include "engine/nrbf/Utf8.h"

namespace engine::nrbf {
namespace {

static_assert(std::endian::native == std::endian::little, "the stream is little-endian, read as such");

// The largest number of dimensions a .NET array can have.
constexpr int kMaxRank = 32;
constexpr uint64_t kMaxElements = std::numeric_limits<int32_t>::max();
// Stands in a reference's node index until Run() puts in the real one; a reference that cannot be
// resolved throws, so a finished Document does not contain it.
constexpr uint32_t kUnresolved = std::numeric_limits<uint32_t>::max();

// One stream, read front to back. Every read goes through Need(), so nothing past the end is touched, and
// every count is checked against what is left before anything is allocated for it.
class Parser {
public:
    // With maxSlots 0 the budget grows with the input: a stream of 100 bytes may declare 1024 + 16
    // * 100 = 2624 values. The options are kept by reference and must outlive the parser.
    Parser(std::span<const uint8_t> input, const ReadOptions& options)
        : _in(input),
          _options(options),
          _slotsLeft(options.maxSlots != 0 ? options.maxSlots : 1024 + 16 * input.size()) {}

    // Can be called once per parser, since the finished document is moved out at the end.
    Document Run() {
        _recordStart = 0;
        _record = RecordType::SerializedStreamHeader;
        if (_in.empty()) Fail("the stream is empty");
        // Rough guesses from typical streams (a record every 16 bytes or so), to spare rehashing and moves.
        _doc.nodes.reserve(_in.size() / 16);
        _doc.byId.reserve(_in.size() / 16);
        const uint8_t first = U8();
        if (first != static_cast<uint8_t>(RecordType::SerializedStreamHeader)) {
            FailAt(0, fmt::format("a stream starts with SerializedStreamHeader (0), found record type {}",
                                  first));
        }
        _doc.rootId = I32();
        _doc.headerId = I32();
        // Remembered so that a version error points at the major number and not at the byte after
        // the minor one.
        const size_t versionAt = _pos;
        const int32_t major = I32();
        const int32_t minor = I32();
        if (major != 1 || minor != 0)
            FailAt(versionAt, fmt::format("unsupported format version {}.{}", major, minor));
        Trace(0, "SerializedStreamHeader", [&] {
            return fmt::format("root={} header={} version={}.{}", _doc.rootId, _doc.headerId, major, minor);
        });

        // Top-level records may come in any order as far as this loop cares; the root is found by
        // its id afterwards. In the switch, continue goes on to the next record, while break
        // leaves it for the end of the loop.
        for (;;) {
            const size_t start = _pos;
            if (Left() == 0) Fail("the stream ends without MessageEnd");
            const auto type = static_cast<RecordType>(U8());
            SetRecord(start, type);
            switch (type) {
                case RecordType::MessageEnd:
                    Trace(0, "MessageEnd", [&] { return ""; });
                    break;
                case RecordType::BinaryLibrary:
                    ReadLibrary(start, 0);
                    continue;
                case RecordType::ClassWithId:
                case RecordType::SystemClassWithMembers:
                case RecordType::ClassWithMembers:
                case RecordType::SystemClassWithMembersAndTypes:
                case RecordType::ClassWithMembersAndTypes:
                    ReadClass(type, start, 0);
                    continue;
                case RecordType::BinaryArray:
                case RecordType::ArraySinglePrimitive:
                case RecordType::ArraySingleObject:
                case RecordType::ArraySingleString:
                    ReadArray(type, start, 0);
                    continue;
                case RecordType::BinaryObjectString:
                    ReadString(start, 0);
                    continue;
                case RecordType::MethodCall:
                case RecordType::MethodReturn:
                    FailAt(start, "remote method call records are not supported");
                default:
                    FailAt(start,
                           fmt::format("record type {} cannot stand at the top level", TypeName(type)));
            }
            // Reached only from MessageEnd: the other cases continue or throw.
            break;
        }
        // Bytes after MessageEnd are not looked at; this offset tells the caller where the stream
        // stopped.
        _doc.endOffset = _pos;

        // By now every object is in byId, so forward references resolve like backward ones.
        // Library ids are kept elsewhere, so a reference to one ends here as never defined.
        for (const Fixup& fixup : _fixups) {
            const auto found = _doc.byId.find(fixup.id);
            if (found == _doc.byId.end()) {
                throw Error(fixup.offset, "MemberReference",
                            fmt::format("object id {} is referenced but never defined", fixup.id));
            }
            _doc.nodes[fixup.node].values[fixup.slot].node = found->second;
        }
        const auto root = _doc.byId.find(_doc.rootId);
        if (root == _doc.byId.end()) {
            // Offset 1 is where the root id stands, right after the header's one-byte record type.
            throw Error(1, "SerializedStreamHeader",
                        fmt::format("root object id {} is never defined", _doc.rootId));
        }
        _doc.root = root->second;
        return std::move(_doc);
    }

private:
    // A reference waiting for its target: the owning node and the slot in its values, the id it
    // names and the offset of its record for the error. The owner is kept as an index because the
    // nodes vector may move its elements while it grows.
    struct Fixup {
        uint32_t node;
        size_t slot;
        int32_t id;
        size_t offset;
    };

    // A value record inside a class or an array, or a run of nulls (arrays only).
    struct Item {
        Value value;
        // Stays 0 for a plain value and also for a single ObjectNull, which fills one slot like
        // any other value; only the two run records set it.
        int64_t nulls = 0;
    };

    // Which records may stand where a value is expected.
    enum class Slot { Member, StringMember, Element, StringElement };

    // Remembers the record being read, for error messages, and restores the outer one when a nested record
    // is done.
    class RecordScope {
    public:
        // The outer record is saved by the initializers before the body replaces it. An error
        // thrown inside is built before the destructor runs, so it names the inner record.
        RecordScope(Parser& parser, size_t start, RecordType type)
            : _parser(parser), _start(parser._recordStart), _type(parser._record) {
            parser.SetRecord(start, type);
        }
        ~RecordScope() { _parser.SetRecord(_start, _type); }

    private:
        Parser& _parser;
        size_t _start;
        RecordType _type;
    };

    // A type without a name is shown as its number, so a byte of 200 appears as "200" in the
    // message.
    static std::string TypeName(RecordType type) {
        const std::string_view name = ToString(type);
        return name == "Unknown" ? fmt::format("{}", static_cast<int>(type)) : std::string(name);
    }

    void SetRecord(size_t start, RecordType type) {
        _recordStart = start;
        _record = type;
    }

    [[noreturn]] void Fail(std::string_view message) const { FailAt(_pos, message); }

    // When the fault lies inside the record, the record's own start is added: a bad field at 45 in
    // a ClassWithId that starts at 40 reports offset 45 and "ClassWithId at offset 40".
    [[noreturn]] void FailAt(size_t offset, std::string_view message) const {
        std::string record = TypeName(_record);
        if (offset != _recordStart) record += fmt::format(" at offset {}", _recordStart);
        throw Error(offset, record, message);
    }

    // Cannot wrap below zero, because _pos moves on only after the bytes it skips have been
    // checked.
    size_t Left() const { return _in.size() - _pos; }

    void Need(size_t count) const {
        if (Left() < count) {
            Fail(fmt::format("unexpected end of stream: {} more bytes needed, {} left", count, Left()));
        }
    }

    // Takes value slots out of the budget, to be called before the memory for them is allocated.
    // Slots are not given back. Comparing before subtracting keeps the unsigned counter from
    // wrapping.
    void Spend(uint64_t slots, std::string_view what) {
        if (slots > _slotsLeft) {
            Fail(fmt::format("{} would hold {} values, more than a stream of {} bytes may declare", what,
                             slots, _in.size()));
        }
        _slotsLeft -= slots;
    }

    template <class T>
    T Fixed() {
        Need(sizeof(T));
        T value;
        // Copied and not cast, since a value may stand at any address and need not be aligned.
        std::memcpy(&value, _in.data() + _pos, sizeof(T));
        _pos += sizeof(T);
        return value;
    }

    uint8_t U8() { return Fixed<uint8_t>(); }
    int32_t I32() { return Fixed<int32_t>(); }

    // A count that must not be negative and must fit in what is left at `bytesEach` bytes per unit.
    int32_t Count(std::string_view what, size_t bytesEach) {
        // Errors about a count point at the count itself, although _pos has moved past it by then.
        const size_t at = _pos;
        const int32_t count = I32();
        if (count < 0) FailAt(at, fmt::format("{} is negative ({})", what, count));
        // The product is taken in 64 bits, so a large count cannot wrap into a small one. With
        // bytesEach 0 only the sign is checked; array lengths use that, because a run of nulls
        // covers many elements with a few bytes.
        if (bytesEach > 0 && static_cast<uint64_t>(count) * bytesEach > Left()) {
            FailAt(at, fmt::format("{} of {} needs at least {} bytes, {} left", what, count,
                                   static_cast<uint64_t>(count) * bytesEach, Left()));
        }
        return count;
    }

    // LengthPrefixedString: a 7-bit encoded byte length (at most 5 bytes) and that many bytes of UTF-8.
    std::string String(std::string_view what) {
        const size_t at = _pos;
        uint32_t length = 0;
        // The bytes AC 02 give 0x2C + (2 << 7) = 44 + 256 = 300.
        for (int i = 0;; ++i) {
            const uint8_t b = U8();
            // The fifth byte is shifted by 28, so only its low three bits fit in 31. The test also
            // refuses a set high bit, which ends the loop here at the latest.
            if (i == 4 && b > 0x07) FailAt(at, fmt::format("the length of {} does not fit in 31 bits", what));
            length |= static_cast<uint32_t>(b & 0x7F) << (7 * i);
            if ((b & 0x80) == 0) break;
        }
        // Checked before the string is built, so a false length costs no memory.
        if (length > Left()) {
            FailAt(at, fmt::format("{} claims {} bytes, {} left", what, length, Left()));
        }
        std::string text(reinterpret_cast<const char*>(_in.data() + _pos), length);
        if (!utf8::IsValid(text)) FailAt(at, fmt::format("{} is not valid UTF-8", what));
        _pos += length;
        return text;
    }

    // `detail` is a callable making the text, so that nothing is formatted unless a trace is wanted.
    template <class Detail>
    void Trace(int depth, std::string_view label, Detail&& detail) {
        if (_options.trace == nullptr) return;
        // The line takes the waiting label with it, so a member's name goes to the first line
        // traced after Label(). Its offset is _recordStart, which therefore has to be that of the
        // thing being traced.
        _options.trace->push_back(
            {_recordStart, depth, std::move(_memberLabel), std::string(label), std::string(detail())});
        // A moved-from string may still hold text, which would then label the next line too.
        _memberLabel.clear();
    }

    void Label(const std::string& name) {
        if (_options.trace != nullptr) _memberLabel = name;
    }

    // Appends a node and registers its id. A record must call this before it reads its values:
    // nested records then get higher indexes, and ReadItem relies on that to find the node of a
    // record it has just read.
    uint32_t AddNode(Node&& node) {
        const auto index = static_cast<uint32_t>(_doc.nodes.size());
        if (!_doc.byId.emplace(node.id, index).second) {
            // The object id follows the one-byte record type, hence the offset plus one.
            FailAt(_recordStart + 1, fmt::format("object id {} is defined twice", node.id));
        }
        _doc.nodes.push_back(std::move(node));
        return index;
    }

    // Libraries must precede the records that name them, so this can be decided on the spot,
    // unlike object references.
    void CheckLibrary(size_t at, int32_t id) const {
        if (!_libraries.contains(id)) {
            FailAt(at, fmt::format("library id {} has no BinaryLibrary record before it", id));
        }
    }

    void ReadLibrary(size_t start, int depth) {
        RecordScope scope(*this, start, RecordType::BinaryLibrary);
        const size_t at = _pos;
        Library library;
        library.offset = start;
        library.id = I32();
        library.name = String("the library name");
        // The index is the size before the push_back at the end, which is the place the library
        // will get.
        if (!_libraries.emplace(library.id, _doc.libraries.size()).second) {
            FailAt(at, fmt::format("library id {} is defined twice", library.id));
        }
        // A library in front of a member value must not take that member's label.
        std::string label = std::exchange(_memberLabel, {});
        Trace(depth, "BinaryLibrary", [&] { return fmt::format("id={} \"{}\"", library.id, library.name); });
        _memberLabel = std::move(label);
        _doc.libraries.push_back(std::move(library));
    }

    // Used for declared types as well as for typed values, so a type that passes here is one
    // ReadPrimitive knows how to read.
    PrimitiveType ReadPrimitiveType() {
        const size_t at = _pos;
        const auto type = static_cast<PrimitiveType>(U8());
        if (!IsValuePrimitive(type)) {
            FailAt(at, fmt::format("{} is not a primitive type a value may have", static_cast<int>(type)));
        }
        return type;
    }

    // MemberPrimitiveUnTyped: the bare value of a primitive of known type.
    Value ReadPrimitive(PrimitiveType type) {
        Value value;
        value.kind = Value::Kind::Primitive;
        value.type = type;
        switch (type) {
            case PrimitiveType::Boolean:
                // Any byte other than 0 counts as true and is stored as 1.
                value.bits = U8() != 0;
                break;
            case PrimitiveType::Byte:
                value.bits = U8();
                break;
            case PrimitiveType::SByte:
                // The byte 0xFF is -1 and becomes 64 one bits, so reading the bits back as a
                // signed 64-bit number gives -1 again.
                value.bits = static_cast<uint64_t>(int64_t{Fixed<int8_t>()});
                break;
            case PrimitiveType::Int16:
                value.bits = static_cast<uint64_t>(int64_t{Fixed<int16_t>()});
                break;
            case PrimitiveType::UInt16:
                value.bits = Fixed<uint16_t>();
                break;
            case PrimitiveType::Int32:
                value.bits = static_cast<uint64_t>(int64_t{Fixed<int32_t>()});
                break;
            case PrimitiveType::UInt32:
            case PrimitiveType::Single:
                // A Single keeps its raw pattern in the low half: 1.0 is stored as 0x3F800000. It
                // is not converted to a double.
                value.bits = Fixed<uint32_t>();
                break;
            case PrimitiveType::Int64:
            case PrimitiveType::TimeSpan:
            case PrimitiveType::DateTime:
            case PrimitiveType::UInt64:
            case PrimitiveType::Double:
                // TimeSpan and DateTime stay as the raw 64 bits of the stream; nothing is split
                // off or converted here.
                value.bits = Fixed<uint64_t>();
                break;
            case PrimitiveType::Char: {
                const size_t at = _pos;
                // The first byte decides how many belong to the character, so one byte must be
                // there before it is looked at, and the rest before decoding. For example C3 A9
                // has length 2 and gives the code point 0xE9.
                Need(1);
                const int length = utf8::SequenceLength(_in[_pos]);
                if (length == 0) FailAt(at, "a Char does not start with a valid UTF-8 byte");
                Need(length);
                char32_t cp = 0;
                if (!utf8::Decode({reinterpret_cast<const char*>(_in.data() + _pos), size_t(length)}, cp)) {
                    FailAt(at, "a Char is not valid UTF-8");
                }
                _pos += length;
                value.bits = cp;
                break;
            }
            case PrimitiveType::Decimal:
                // A Decimal comes as text and does not fit in the bits, so they hold its index in
                // the document's decimals. The text is not checked to be a number.
                value.bits = _doc.decimals.size();
                _doc.decimals.push_back(String("a Decimal"));
                break;
            default:
                Fail(fmt::format("{} is not a primitive value type", static_cast<int>(type)));
        }
        return value;
    }

    // Reads the extra information that follows a binary type. Primitives carry a type byte, system
    // classes a name, other classes a name and a library id; the remaining types carry nothing and
    // leave the defaults.
    MemberType ReadMemberTypeInfo(BinaryType binary) {
        MemberType type;
        type.binary = binary;
        switch (binary) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray:
                type.primitive = ReadPrimitiveType();
                break;
            case BinaryType::SystemClass:
                type.className = String("a system class name");
                break;
            case BinaryType::Class: {
                type.className = String("a class name");
                const size_t at = _pos;
                type.libraryId = I32();
                CheckLibrary(at, type.libraryId);
                break;
            }
            default:
                break;
        }
        return type;
    }

    BinaryType ReadBinaryType() {
        const size_t at = _pos;
        const uint8_t binary = U8();
        // The valid values run from 0 to 7 without gaps, so one comparison is enough.
        if (binary > static_cast<uint8_t>(BinaryType::PrimitiveArray)) {
            FailAt(at, fmt::format("{} is not a binary type", binary));
        }
        return static_cast<BinaryType>(binary);
    }

    std::string Describe(int32_t id, const ClassInfo& info) const {
        std::string text = fmt::format("id={} \"{}\"", id, info.name);
        if (info.libraryId != 0) text += fmt::format(" library={}", info.libraryId);
        text += " members:";
        for (size_t i = 0; i < info.memberNames.size(); ++i) {
            text += (i == 0 ? " " : ", ") + info.memberNames[i];
            // Records without types leave memberTypes empty, so it must not be indexed for them.
            if (!info.hasTypes) continue;
            const MemberType& type = info.memberTypes[i];
            text += fmt::format(" {}", ToString(type.binary));
            if (type.primitive != PrimitiveType::None) text += fmt::format(" {}", ToString(type.primitive));
            if (!type.className.empty()) text += fmt::format(" \"{}\"", type.className);
            if (type.libraryId != 0) text += fmt::format(" library={}", type.libraryId);
        }
        return text;
    }

    // Reads a class record and its member values. The metadata comes from the record itself or,
    // for ClassWithId, from an earlier one; from there on both kinds are handled alike.
    void ReadClass(RecordType type, size_t start, int depth) {
        RecordScope scope(*this, start, type);
        Node node;
        node.kind = Node::Kind::Object;
        node.record = type;
        node.offset = start;
        node.id = I32();
        uint32_t classIndex = 0;
        if (type == RecordType::ClassWithId) {
            const size_t at = _pos;
            const int32_t metadataId = I32();
            // Only records that carry metadata are entered in this map. An id that belongs to an
            // array, a string or another ClassWithId is refused, and so is one that appears later
            // in the stream.
            const auto found = _classByObject.find(metadataId);
            if (found == _classByObject.end()) {
                FailAt(at, fmt::format("metadata id {} names no earlier class record", metadataId));
            }
            classIndex = found->second;
            Trace(depth, "ClassWithId", [&] {
                return fmt::format("id={} metadata={} \"{}\"", node.id, metadataId,
                                   _doc.classes[classIndex].name);
            });
        } else {
            ClassInfo info;
            info.record = type;
            info.name = String("the class name");
            // A member name takes at least its length byte, so the count cannot exceed the bytes
            // left, which also bounds the reserve below.
            const int32_t count = Count("the member count", 1);
            info.memberNames.reserve(count);
            for (int32_t i = 0; i < count; ++i) info.memberNames.push_back(String("a member name"));
            info.hasTypes = type == RecordType::SystemClassWithMembersAndTypes ||
                            type == RecordType::ClassWithMembersAndTypes;
            if (info.hasTypes) {
                // One type byte per member must be present before the vector is allocated.
                Need(count);
                // The stream lists the type bytes of all the members first and their extra
                // information after that, so two passes are needed: for two members the order is
                // type, type, info, info.
                std::vector<BinaryType> binaries(count);
                for (auto& binary : binaries) binary = ReadBinaryType();
                info.memberTypes.reserve(count);
                for (BinaryType binary : binaries) info.memberTypes.push_back(ReadMemberTypeInfo(binary));
            }
            // The library id closes the record, after the member types if there are any.
            if (type == RecordType::ClassWithMembers || type == RecordType::ClassWithMembersAndTypes) {
                const size_t at = _pos;
                info.libraryId = I32();
                CheckLibrary(at, info.libraryId);
            }
            // Traced before the values are read, so a parent's line stands above its members'
            // lines, and before info is moved away.
            Trace(depth, ToString(type), [&] { return Describe(node.id, info); });
            classIndex = static_cast<uint32_t>(_doc.classes.size());
            _doc.classes.push_back(std::move(info));
            // Registered before the members are read, so that a nested object of the same class,
            // such as the next node of a linked list, can already refer to this metadata.
            _classByObject.emplace(node.id, classIndex);
        }

        const size_t count = _doc.classes[classIndex].memberNames.size();
        // One slot for the object and one per member. The budget matters most for ClassWithId:
        // nine bytes that name a class of 1000 members ask for 1001 slots at once.
        Spend(count + 1, "an object");
        node.info = classIndex;
        node.values.resize(count);
        const uint32_t index = AddNode(std::move(node));
        for (size_t i = 0; i < count; ++i) {
            // Nested reads may grow `classes` and `nodes`: look both up again each time.
            const ClassInfo& info = _doc.classes[classIndex];
            Label(info.memberNames[i]);
            Value value;
            if (!info.hasTypes) {
                // Runs of nulls are refused in member slots, so only the value part of the item
                // matters.
                value = ReadItem(Slot::Member, depth, index, i).value;
            } else if (info.memberTypes[i].binary == BinaryType::Primitive) {
                const PrimitiveType primitive = info.memberTypes[i].primitive;
                const size_t at = _pos;
                value = ReadPrimitive(primitive);
                TraceValue(at, depth + 1, value);
            } else {
                // Only a declared String narrows what may stand here. For the other types the
                // record found is not compared with the declared one.
                const Slot slot =
                    info.memberTypes[i].binary == BinaryType::String ? Slot::StringMember : Slot::Member;
                value = ReadItem(slot, depth, index, i).value;
            }
            // The node is looked up by index again, because reading the value may have moved the
            // vector's storage.
            _doc.nodes[index].values[i] = value;
        }
    }

    // A bare primitive has no record of its own, so the trace line borrows the offset where its
    // bytes start, and the record's start is put back for later errors.
    void TraceValue(size_t at, int depth, const Value& value) {
        if (_options.trace == nullptr) return;
        const size_t saved = _recordStart;
        _recordStart = at;
        Trace(depth, ToString(value.type), [&] { return _doc.PrimitiveText(value); });
        _recordStart = saved;
    }

    // Returns the index of the new node, which ReadItem stores in the slot; at the top level only
    // the registered id matters.
    uint32_t ReadString(size_t start, int depth) {
        RecordScope scope(*this, start, RecordType::BinaryObjectString);
        Node node;
        node.kind = Node::Kind::String;
        node.record = RecordType::BinaryObjectString;
        node.offset = start;
        node.id = I32();
        node.text = String("the string");
        Spend(1, "a string");
        Trace(depth, "BinaryObjectString", [&] { return fmt::format("id={} \"{}\"", node.id, node.text); });
        return AddNode(std::move(node));
    }

    // Reads the four kinds of array record into one form: shape and element type go to ArrayInfo,
    // and the elements go into one flat list whatever the rank. Only BinaryArray spells out its
    // shape; the other three have one dimension.
    void ReadArray(RecordType type, size_t start, int depth) {
        RecordScope scope(*this, start, type);
        Node node;
        node.kind = Node::Kind::Array;
        node.record = type;
        node.offset = start;
        node.id = I32();
        ArrayInfo info;
        // Starts at 1 for the product of the lengths: 3 by 4 gives 12 elements. A length of 0
        // makes it 0, and then no element is read.
        uint64_t total = 1;
        if (type == RecordType::BinaryArray) {
            const size_t shapeAt = _pos;
            const uint8_t shape = U8();
            if (shape > static_cast<uint8_t>(BinaryArrayType::RectangularOffset)) {
                FailAt(shapeAt, fmt::format("{} is not an array shape", shape));
            }
            info.shape = static_cast<BinaryArrayType>(shape);
            const size_t rankAt = _pos;
            const int32_t rank = I32();
            if (rank < 1 || rank > kMaxRank)
                FailAt(rankAt, fmt::format("array rank {} is out of range", rank));
            const bool offsets = info.shape == BinaryArrayType::SingleOffset ||
                                 info.shape == BinaryArrayType::JaggedOffset ||
                                 info.shape == BinaryArrayType::RectangularOffset;
            // Jagged counts as single: it is a one-dimensional array whose elements are arrays.
            const bool single = info.shape != BinaryArrayType::Rectangular &&
                                info.shape != BinaryArrayType::RectangularOffset;
            if (single && rank != 1)
                FailAt(rankAt, fmt::format("a {} array has rank {}", ToString(info.shape), rank));
            // Four bytes per dimension for the length, and four more for the lower bound in the
            // offset shapes. The rank is at most 32 here, so the product is small.
            Need(static_cast<size_t>(rank) * (offsets ? 8 : 4));
            for (int32_t i = 0; i < rank; ++i) {
                info.lengths.push_back(Count("an array length", 0));
                // .NET arrays hold at most 2^31 - 1 elements, whatever their shape; checked per factor, the
                // product cannot overflow.
                total *= static_cast<uint64_t>(info.lengths.back());
                if (total > kMaxElements) {
                    // The length has just been read, so it stands four bytes back.
                    FailAt(_pos - 4, fmt::format("an array of more than {} elements", kMaxElements));
                }
            }
            // All the lengths come first, then all the lower bounds; for the shapes without
            // offsets the loop does not run and lowerBounds stays empty.
            for (int32_t i = 0; offsets && i < rank; ++i) info.lowerBounds.push_back(I32());
            info.element = ReadMemberTypeInfo(ReadBinaryType());
        } else {
            const int32_t length = Count("the array length", 0);
            info.lengths.push_back(length);
            total = static_cast<uint64_t>(length);
            if (type == RecordType::ArraySinglePrimitive) {
                info.element.binary = BinaryType::Primitive;
                info.element.primitive = ReadPrimitiveType();
            } else if (type == RecordType::ArraySingleString) {
                info.element.binary = BinaryType::String;
            } else {
                info.element.binary = BinaryType::Object;
            }
        }
        const bool primitive = info.element.binary == BinaryType::Primitive;
        if (primitive) {
            // Every element is at least one byte (fixed-size types exactly their size): check all at once.
            const int size = std::max(PrimitiveSize(info.element.primitive), 1);
            if (total * static_cast<uint64_t>(size) > Left()) {
                Fail(fmt::format("{} elements of {} need {} bytes, {} left", total,
                                 ToString(info.element.primitive), total * static_cast<uint64_t>(size),
                                 Left()));
            }
        }
        // Only primitive arrays are stored in full (their bytes are all there). Other arrays keep their
        // elements up to the last one that is not null: trailing nulls cost nothing, so a list cleared after
        // holding many items (a large capacity, all null) reads without memory, while the rest is bounded by
        // the budget.
        Spend(1 + (primitive ? total : 0), "the array");
        Trace(depth, ToString(type), [&] {
            return fmt::format("id={} length={} of {}{}", node.id, total,
                               primitive ? ToString(info.element.primitive) : ToString(info.element.binary),
                               info.element.className.empty() ? "" : " \"" + info.element.className + "\"");
        });
        node.info = static_cast<uint32_t>(_doc.arrays.size());
        // Taken out before info is moved into the document, and kept as copies because nested
        // arrays may move the arrays vector.
        const PrimitiveType elementPrimitive = info.element.primitive;
        const Slot slot = info.element.binary == BinaryType::String ? Slot::StringElement : Slot::Element;
        _doc.arrays.push_back(std::move(info));
        if (primitive) node.values.resize(total);
        const uint32_t index = AddNode(std::move(node));

        // The step differs: a value moves on by one, a run of nulls by its length, so each branch
        // advances i itself.
        for (uint64_t i = 0; i < total;) {
            if (primitive) {
                _doc.nodes[index].values[i++] = ReadPrimitive(elementPrimitive);
                continue;
            }
            const size_t at = _pos;
            const Item item = ReadItem(slot, depth, index, i);
            if (item.nulls > 0) {
                // Compared with what is left and not added to i first. As i is below total here,
                // the subtraction cannot wrap.
                if (static_cast<uint64_t>(item.nulls) > total - i) {
                    FailAt(at, fmt::format("a run of {} nulls overruns the array ({} of {} elements left)",
                                           item.nulls, total - i, total));
                }
                i += static_cast<uint64_t>(item.nulls);  // the slots are null already
                continue;
            }
            if (!item.value.IsNull()) {
                // Fetched only now, since ReadItem may have added nodes and moved the storage.
                std::vector<Value>& values = _doc.nodes[index].values;
                // Pays for the gap of nulls too. With length 6 and a run of 2 nulls, a value and a
                // run of 3 nulls, the value at i = 2 costs 3 slots and values ends with 3 entries;
                // the remaining 3 elements are null by their absence.
                Spend(i + 1 - values.size(), "the array");
                values.resize(i + 1);
                values[i] = item.value;
            }
            ++i;
        }
    }

    // One value record in a member or element slot; libraries in front of it are taken along.
    Item ReadItem(Slot slot, int depth, uint32_t owner, size_t index) {
        const bool stringOnly = slot == Slot::StringMember || slot == Slot::StringElement;
        const bool element = slot == Slot::Element || slot == Slot::StringElement;
        // Goes round again only after a library record, until a record comes that fills the slot.
        for (;;) {
            const size_t start = _pos;
            const auto type = static_cast<RecordType>(U8());
            RecordScope scope(*this, start, type);
            Item item;
            switch (type) {
                case RecordType::BinaryLibrary:
                    ReadLibrary(start, depth + 1);
                    continue;
                case RecordType::ObjectNull:
                    Trace(depth + 1, "ObjectNull", [&] { return ""; });
                    // An untouched item is a null value with no run, so it fills exactly one slot.
                    return item;
                case RecordType::ObjectNullMultiple256:
                case RecordType::ObjectNullMultiple: {
                    if (!element) FailAt(start, "a run of nulls may only stand in an array");
                    const size_t at = _pos;
                    item.nulls = type == RecordType::ObjectNullMultiple256 ? U8() : I32();
                    // A run of 0 would leave the array loop where it was, and a negative one would
                    // move it back.
                    if (item.nulls < 1) FailAt(at, fmt::format("a run of {} nulls", item.nulls));
                    Trace(depth + 1, ToString(type), [&] { return fmt::format("count={}", item.nulls); });
                    return item;
                }
                case RecordType::MemberReference: {
                    const int32_t id = I32();
                    // The target may not have been read yet, so its kind is unknown: a reference
                    // is accepted in a string slot as well.
                    _fixups.push_back({owner, index, id, start});
                    item.value.kind = Value::Kind::Node;
                    item.value.node = kUnresolved;
                    Trace(depth + 1, "MemberReference", [&] { return fmt::format("id={}", id); });
                    return item;
                }
                case RecordType::BinaryObjectString:
                    item.value.kind = Value::Kind::Node;
                    item.value.node = ReadString(start, depth + 1);
                    return item;
                default:
                    break;
            }
            // Nulls, references and strings have been dealt with above; the records that remain
            // cannot fill a string slot.
            if (stringOnly) {
                FailAt(start, fmt::format("a string slot holds a {} record", TypeName(type)));
            }
            switch (type) {
                case RecordType::MemberPrimitiveTyped: {
                    const PrimitiveType primitive = ReadPrimitiveType();
                    const size_t at = _pos;
                    item.value = ReadPrimitive(primitive);
                    TraceValue(at, depth + 1, item.value);
                    return item;
                }
                case RecordType::ClassWithId:
                case RecordType::SystemClassWithMembers:
                case RecordType::ClassWithMembers:
                case RecordType::SystemClassWithMembersAndTypes:
                case RecordType::ClassWithMembersAndTypes:
                case RecordType::BinaryArray:
                case RecordType::ArraySinglePrimitive:
                case RecordType::ArraySingleObject:
                case RecordType::ArraySingleString: {
                    // Nested records recurse on the call stack, so the depth has to be bounded.
                    // With maxDepth 3, records at depths 0, 1 and 2 are read, and one more level
                    // inside them fails.
                    if (depth + 1 >= _options.maxDepth) {
                        FailAt(start, fmt::format("records nest deeper than {}", _options.maxDepth));
                    }
                    const auto before = static_cast<uint32_t>(_doc.nodes.size());
                    // Among the cases listed above, only the three single-dimension array records
                    // have values from ArraySinglePrimitive upwards.
                    if (type == RecordType::BinaryArray || type >= RecordType::ArraySinglePrimitive) {
                        ReadArray(type, start, depth + 1);
                    } else {
                        ReadClass(type, start, depth + 1);
                    }
                    item.value.kind = Value::Kind::Node;
                    // The size before the call is thus its index, however many nodes its members
                    // added after it.
                    item.value.node = before;  // the nested record's own node comes first
                    return item;
                }
                case RecordType::MethodCall:
                case RecordType::MethodReturn:
                    FailAt(start, "remote method call records are not supported");
                default:
                    FailAt(start, fmt::format("record type {} cannot stand in a value slot", TypeName(type)));
            }
        }
    }

    // A view of the caller's bytes, which must stay in place until Run() returns.
    std::span<const uint8_t> _in;
    // Offset of the next unread byte, never beyond the end of the input.
    size_t _pos = 0;
    const ReadOptions& _options;
    uint64_t _slotsLeft;
    Document _doc;
    // Start and type of the record being read, which errors and trace lines report; RecordScope
    // keeps the two in step.
    size_t _recordStart = 0;
    RecordType _record = RecordType::SerializedStreamHeader;
    // Name of the member whose value comes next, waiting for the next trace line; stays empty when
    // no trace is wanted.
    std::string _memberLabel;
    std::unordered_map<int32_t, uint32_t> _classByObject;  // object id of a class record -> class index
    std::unordered_map<int32_t, size_t> _libraries;        // library id -> index
    std::vector<Fixup> _fixups;
};

}  // namespace

// Each call gets its own parser, so no ids or budget carry over from one stream to the next.
Document Read(std::span<const uint8_t> bytes, const ReadOptions& options) {
    return Parser(bytes, options).Run();
}

}  // namespace engine::nrbf
