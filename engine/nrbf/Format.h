#pragma once

#include <cstdint>
#include <string_view>

// The enumerations of the .NET binary object format ([MS-NRBF] 2.1.2), with the values the stream carries.
namespace engine::nrbf {

enum class RecordType : uint8_t {
    SerializedStreamHeader = 0,
    ClassWithId = 1,
    SystemClassWithMembers = 2,
    ClassWithMembers = 3,
    SystemClassWithMembersAndTypes = 4,
    ClassWithMembersAndTypes = 5,
    BinaryObjectString = 6,
    BinaryArray = 7,
    MemberPrimitiveTyped = 8,
    MemberReference = 9,
    ObjectNull = 10,
    MessageEnd = 11,
    BinaryLibrary = 12,
    ObjectNullMultiple256 = 13,
    ObjectNullMultiple = 14,
    ArraySinglePrimitive = 15,
    ArraySingleObject = 16,
    ArraySingleString = 17,
    MethodCall = 21,
    MethodReturn = 22,
};

enum class BinaryType : uint8_t {
    Primitive = 0,
    String = 1,
    Object = 2,
    SystemClass = 3,
    Class = 4,
    ObjectArray = 5,
    StringArray = 6,
    PrimitiveArray = 7,
};

// 0 and 4 are unused by the format; None marks "not a primitive" in our own structures.
enum class PrimitiveType : uint8_t {
    None = 0,
    Boolean = 1,
    Byte = 2,
    Char = 3,
    Decimal = 5,
    Double = 6,
    Int16 = 7,
    Int32 = 8,
    Int64 = 9,
    SByte = 10,
    Single = 11,
    TimeSpan = 12,
    DateTime = 13,
    UInt16 = 14,
    UInt32 = 15,
    UInt64 = 16,
    Null = 17,
    String = 18,
};

enum class BinaryArrayType : uint8_t {
    Single = 0,
    Jagged = 1,
    Rectangular = 2,
    SingleOffset = 3,
    JaggedOffset = 4,
    RectangularOffset = 5,
};

// Names as the format document spells them; "Unknown(n)"-style values read as "Unknown".
std::string_view ToString(RecordType type);
std::string_view ToString(BinaryType type);
std::string_view ToString(PrimitiveType type);
std::string_view ToString(BinaryArrayType type);

// True for the primitive types a member, a typed member or a primitive array may carry (not Null, String, 0,
// 4).
bool IsValuePrimitive(PrimitiveType type);
// Fixed size in bytes of a primitive value; 0 for the variable-length ones (Char, Decimal) and invalid types.
int PrimitiveSize(PrimitiveType type);

// Names .NET gives its core library and the generic list class.
inline constexpr std::string_view kSystemLibrary =
    "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";
inline constexpr std::string_view kListClassPrefix = "System.Collections.Generic.List`1[[";

}  // namespace engine::nrbf
