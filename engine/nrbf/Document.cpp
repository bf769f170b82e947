/*
 * Answers questions about a parsed graph without changing it: where a member sits in its class,
 * which family of numbers a value belongs to, how long an array is in full, and how a primitive
 * reads as text. A value is 64 raw bits plus a type tag, so callers test the type first and then
 * pick the accessor that reads the bits the matching way.
 */
#include "engine/nrbf/Document.h"

#include <bit>
#include <charconv>

#include "engine/nrbf/Utf8.h"

namespace engine::nrbf {

// Names must match exactly, case included; of two equal names the first wins.
int ClassInfo::Find(std::string_view name) const {
    for (size_t i = 0; i < memberNames.size(); ++i) {
        if (memberNames[i] == name) return static_cast<int>(i);
    }
    return -1;
}

// Char, Decimal, DateTime and TimeSpan are left out although they also fill `bits`, so the binding
// layer refuses them for integer fields.
bool Value::IsInteger() const {
    if (kind != Kind::Primitive) return false;
    switch (type) {
        case PrimitiveType::Byte:
        case PrimitiveType::SByte:
        case PrimitiveType::Int16:
        case PrimitiveType::UInt16:
        case PrimitiveType::Int32:
        case PrimitiveType::UInt32:
        case PrimitiveType::Int64:
        case PrimitiveType::UInt64:
            return true;
        default:
            return false;
    }
}

bool Value::IsFloating() const {
    return kind == Kind::Primitive && (type == PrimitiveType::Single || type == PrimitiveType::Double);
}

double Value::AsDouble() const {
    // A Single sits in the low 32 bits: 0x3F800000 gives 1.0 here, but would be a tiny number if
    // read as a Double.
    if (type == PrimitiveType::Single) return std::bit_cast<float>(static_cast<uint32_t>(bits));
    return std::bit_cast<double>(bits);
}

size_t Document::ArrayLength(const Node& node) const {
    // Lengths 2 and 3 give 6; a single zero length makes the whole array empty.
    size_t length = 1;
    for (int32_t factor : arrays[node.info].lengths) length *= static_cast<size_t>(factor);
    return length;
}

std::string_view Document::LibraryName(int32_t id) const {
    for (const Library& library : libraries) {
        if (library.id == id) return library.name;
    }
    return {};
}

namespace {

template <class T>
std::string ToChars(T value) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string();
}

}  // namespace

std::string Document::PrimitiveText(const Value& value) const {
    switch (value.type) {
        case PrimitiveType::Boolean:
            return value.bits ? "true" : "false";
        case PrimitiveType::Char: {
            std::string text;
            utf8::Append(text, static_cast<char32_t>(value.bits));
            return text;
        }
        case PrimitiveType::Decimal:
            return DecimalText(value);
        case PrimitiveType::Single:
            return ToChars(std::bit_cast<float>(static_cast<uint32_t>(value.bits)));
        case PrimitiveType::Double:
            return ToChars(std::bit_cast<double>(value.bits));
        case PrimitiveType::Byte:
        case PrimitiveType::UInt16:
        case PrimitiveType::UInt32:
        case PrimitiveType::UInt64:
            return ToChars(value.bits);
        // Signed integers were sign-extended, so an SByte of -1 prints as -1. DateTime lands here
        // too, with its two kind bits still in the number.
        default:
            return ToChars(value.AsInt64());
    }
}

}  // namespace engine::nrbf
