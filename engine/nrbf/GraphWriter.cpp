/*
 * Turns a graph of caller objects into one binary stream. WriteStream emits the header, lets the
 * root's WriteFn open its record and put its values, then works through the queue that Deferred
 * fills, where a queued object may add more. Ids come from one counter shared by objects, texts
 * and libraries, so the order of calls decides the numbers. A writer serves one stream, since the
 * counter and the tables of known texts, classes and libraries are not reset.
 */
#include "engine/nrbf/GraphWriter.h"

#include <cstdint>
#include <stdexcept>

#include "engine/nrbf/Utf8.h"

namespace engine::nrbf {

void GraphWriter::WriteStream(const void* root, WriteFn write) {
    // SerializationHeaderRecord: root id 1, header id -1 (no headers), version 1.0.
    PutRecord(RecordType::SerializedStreamHeader);
    Put<int32_t>(1);
    Put<int32_t>(-1);
    Put<int32_t>(1);
    Put<int32_t>(0);
    // The counter starts at 1, so on a fresh writer the root gets the id 1 that the header has
    // just named.
    write(*this, root, NextId());
    while (_next < _pending.size()) {
        const Pending pending = _pending[_next++];  // a copy: writing it may queue more
        pending.write(*this, pending.object, pending.id);
    }
    PutRecord(RecordType::MessageEnd);
}

void GraphWriter::PutText(std::string_view text) {
    if (text.size() > static_cast<size_t>(INT32_MAX))
        throw std::length_error("nrbf: a text longer than 2 GiB");
    std::string repaired;
    if (!utf8::IsValid(text)) {
        // A byte that starts no valid sequence becomes one U+FFFD, three bytes in UTF-8, so the
        // length has to be taken from the repaired text.
        for (size_t i = 0; i < text.size();) {
            const int length = utf8::SequenceLength(static_cast<uint8_t>(text[i]));
            char32_t cp = 0;
            if (length > 0 && utf8::Decode(text.substr(i), cp)) {
                repaired.append(text.substr(i, length));
                i += length;
            } else {
                utf8::Append(repaired, U'\uFFFD');
                ++i;
            }
        }
        text = repaired;
    }
    // The byte length, 7 bits per byte, low bits first, high bit set while more follow.
    auto length = static_cast<uint32_t>(text.size());
    // A text of 300 bytes gives 0xAC (300 & 0x7F = 0x2C, plus the high bit), then 300 >> 7 = 2, so
    // the prefix is AC 02.
    while (length >= 0x80) {
        Put(static_cast<uint8_t>(length | 0x80));
        length >>= 7;
    }
    Put(static_cast<uint8_t>(length));
    _out.insert(_out.end(), text.begin(), text.end());
}

// A name seen for the first time puts its BinaryLibrary record into the stream at once, so callers
// ask for the id before they open their own record.
int32_t GraphWriter::LibraryId(std::string_view name) {
    for (const auto& [known, id] : _libraries) {
        if (known == name) return id;
    }
    const int32_t id = NextId();
    _previousIsText = false;
    _libraries.emplace_back(std::string(name), id);
    PutRecord(RecordType::BinaryLibrary);
    Put(id);
    PutText(name);
    return id;
}

void GraphWriter::BeginObject(int32_t id, const ClassDecl& decl) {
    if (const auto known = _classes.find(&decl); known != _classes.end()) {
        PutRecord(RecordType::ClassWithId);
        Put(id);
        Put(known->second);
        return;
    }
    // Libraries first: the class's own, then those its members name, in member order.
    const int32_t library = decl.library.empty() ? 0 : LibraryId(decl.library);
    for (const MemberDecl& member : decl.members) {
        if (member.binary == BinaryType::Class) LibraryId(member.library);
    }
    PutRecord(library != 0 ? RecordType::ClassWithMembersAndTypes
                           : RecordType::SystemClassWithMembersAndTypes);
    Put(id);
    PutText(decl.name);
    Put(static_cast<int32_t>(decl.members.size()));
    for (const MemberDecl& member : decl.members) PutText(member.name);
    for (const MemberDecl& member : decl.members) Put(static_cast<uint8_t>(member.binary));
    for (const MemberDecl& member : decl.members) {
        switch (member.binary) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray:
                Put(static_cast<uint8_t>(member.primitive));
                break;
            case BinaryType::SystemClass:
                PutText(member.className);
                break;
            case BinaryType::Class:
                PutText(member.className);
                // Already known from the loop above, so this only looks up the id; a new library
                // here would land inside the class record.
                Put(LibraryId(member.library));
                break;
            default:
                break;
        }
    }
    if (library != 0) Put(library);
    _classes.emplace(&decl, id);
}

void GraphWriter::BeginStringArray(int32_t id, int32_t length) {
    PutRecord(RecordType::ArraySingleString);
    Put(id);
    Put(length);
}

void GraphWriter::BeginClassArray(int32_t id, int32_t length, std::string_view className,
                                  std::string_view library) {
    const int32_t libraryId = LibraryId(library);
    PutRecord(RecordType::BinaryArray);
    Put(id);
    Put(static_cast<uint8_t>(BinaryArrayType::Single));
    Put<int32_t>(1);  // rank
    Put(length);
    Put(static_cast<uint8_t>(BinaryType::Class));
    PutText(className);
    Put(libraryId);
}

void GraphWriter::String(std::string_view text) {
    if (_previousIsText && _previousText == text) {
        PutRecord(RecordType::MemberReference);
        Put(_previousId);
        return;
    }
    const int32_t number = NextId();  // taken even when the text is known, as .NET does
    // For the texts a, b, a with the counter at 2: a is written as 2, b as 3, and the second a
    // uses up 4 but becomes a reference to 2. For a, a, b the repeat takes no number, so b gets 3.
    const auto [known, isNew] = _strings.emplace(text, number);
    _previousIsText = true;
    _previousText = text;
    _previousId = known->second;
    if (!isNew) {
        PutRecord(RecordType::MemberReference);
        Put(known->second);
        return;
    }
    PutRecord(RecordType::BinaryObjectString);
    Put(number);
    PutText(text);
}

void GraphWriter::Null() {
    PutRecord(RecordType::ObjectNull);
}

void GraphWriter::Nulls(int32_t count) {
    if (count <= 0) return;
    if (count == 1) {
        PutRecord(RecordType::ObjectNull);
    } else if (count < 256) {
        PutRecord(RecordType::ObjectNullMultiple256);
        Put(static_cast<uint8_t>(count));
    } else {
        PutRecord(RecordType::ObjectNullMultiple);
        Put(count);
    }
}

void GraphWriter::Deferred(const void* object, WriteFn write) {
    const int32_t id = NextId();
    // An object's id ends a run of repeated texts: the same text after this goes through the full
    // lookup and uses up a number.
    _previousIsText = false;
    _pending.push_back({object, write, id});
    PutRecord(RecordType::MemberReference);
    Put(id);
}

}  // namespace engine::nrbf
