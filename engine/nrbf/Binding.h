#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <limits>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/nrbf/Document.h"
#include "engine/nrbf/Error.h"
#include "engine/nrbf/GraphWriter.h"
#include "engine/nrbf/Reader.h"

// Binds plain C++ records to the stream: a record declares its class name, library and fields (name, type,
// order) once, and gets writing and reading from that.
//
//     template <>
//     struct engine::nrbf::Schema<Ns::Thing> {
//         static constexpr auto Describe() {
//             using T = Ns::Thing;
//             return Class<T>("Ns.Thing", kLibrary, Field("count", &T::count), Field("names", &T::names));
//         }
//     };
//
// Field types: bool, the fixed-size integers, float, double, std::string, another record, a std::vector of
// texts or of records (written as .NET's List<T>), and std::optional of the last three for members that may
// be null. A record, or a std::vector of them, can be the root of a stream. Reading is lenient where it loses
// nothing: members missing from the stream keep the record's defaults, members we do not know are skipped,
// integers convert when the value fits, a list may also arrive as a bare array. Nulls read as empty texts,
// default records and empty lists (std::optional keeps them apart); null list elements are dropped, since a
// std::vector cannot hold them.
namespace engine::nrbf {

template <class T>
struct Schema;

template <class Owner, class M>
struct FieldSchema {
    std::string_view name;
    M Owner::*member;
};

template <class Owner, class... M>
struct ClassSchema {
    std::string_view className;
    std::string_view library;
    std::tuple<FieldSchema<Owner, M>...> fields;
};

template <class Owner, class M>
constexpr FieldSchema<Owner, M> Field(std::string_view name, M Owner::*member) {
    return {name, member};
}

template <class Owner, class... M>
constexpr ClassSchema<Owner, M...> Class(std::string_view className, std::string_view library,
                                         FieldSchema<Owner, M>... fields) {
    return {className, library, {fields...}};
}

template <class T>
concept Record = requires {
    Schema<T>::Describe();
};

// Where a bound value sits, for error messages.
struct Where {
    const Node* node = nullptr;
    std::string_view field;
};

// State of one binding pass over a Document.
class BindContext {
public:
    explicit BindContext(const Document& document) : doc(document) {}

    [[noreturn]] void Fail(const Where& where, std::string_view message) const;
    // "null", "Int64 5", "a String", "an object of class 'X'", "an array".
    std::string Describe(const Value& value) const;
    // For each member of `decl`, the index of the member of that name in the node's class, or -1. Cached
    // per class, since every object after the first of its class shares the metadata.
    const std::vector<int>& Members(const Node& node, const ClassDecl& decl);

    // Records bound inside records; only a record type that contains a list of itself can nest, and a
    // stream could make that cycle, so it is bounded like the reader's nesting.
    class Nesting {
    public:
        Nesting(BindContext& context, const Node& node);
        ~Nesting() { --_context._depth; }

    private:
        BindContext& _context;
    };

    const Document& doc;

private:
    struct MemberMap {
        uint32_t classIndex;
        const ClassDecl* decl;
        std::vector<int> members;
    };
    std::deque<MemberMap> _maps;  // a deque: references handed out stay valid as it grows
    int _depth = 0;
};

template <class T>
struct Codec;  // per field type: Decl, Write, Read; kNullable when the member may hold null

template <class T, PrimitiveType P>
struct PrimitiveCodec {
    static constexpr bool kNullable = false;

    static MemberDecl Decl(std::string_view name) {
        return {std::string(name), BinaryType::Primitive, P, {}, {}};
    }
    static void Write(GraphWriter& writer, const T& value) { writer.Raw(value); }
    static void Read(BindContext& context, const Value& value, T& out, const Where& where) {
        if constexpr (std::is_same_v<T, bool>) {
            if (value.IsPrimitive() && value.type == PrimitiveType::Boolean) {
                out = value.AsBool();
                return;
            }
        } else if constexpr (std::is_integral_v<T>) {
            if (value.IsInteger()) {
                const bool isUnsigned =
                    value.type == PrimitiveType::Byte || value.type == PrimitiveType::UInt16 ||
                    value.type == PrimitiveType::UInt32 || value.type == PrimitiveType::UInt64;
                if (isUnsigned ? std::in_range<T>(value.AsUInt64()) : std::in_range<T>(value.AsInt64())) {
                    out = isUnsigned ? static_cast<T>(value.AsUInt64()) : static_cast<T>(value.AsInt64());
                    return;
                }
                context.Fail(where, std::string(context.Describe(value)) + " does not fit " +
                                        std::string(ToString(P)));
            }
        } else {
            if (value.IsFloating()) {
                out = static_cast<T>(value.AsDouble());
                return;
            }
            if (value.IsInteger()) {
                const bool isUnsigned =
                    value.type == PrimitiveType::Byte || value.type == PrimitiveType::UInt16 ||
                    value.type == PrimitiveType::UInt32 || value.type == PrimitiveType::UInt64;
                out = isUnsigned ? static_cast<T>(value.AsUInt64()) : static_cast<T>(value.AsInt64());
                return;
            }
        }
        context.Fail(where,
                     "expects " + std::string(ToString(P)) + ", the stream has " + context.Describe(value));
    }
};

template <>
struct Codec<bool> : PrimitiveCodec<bool, PrimitiveType::Boolean> {};
template <>
struct Codec<int8_t> : PrimitiveCodec<int8_t, PrimitiveType::SByte> {};
template <>
struct Codec<uint8_t> : PrimitiveCodec<uint8_t, PrimitiveType::Byte> {};
template <>
struct Codec<int16_t> : PrimitiveCodec<int16_t, PrimitiveType::Int16> {};
template <>
struct Codec<uint16_t> : PrimitiveCodec<uint16_t, PrimitiveType::UInt16> {};
template <>
struct Codec<int32_t> : PrimitiveCodec<int32_t, PrimitiveType::Int32> {};
template <>
struct Codec<uint32_t> : PrimitiveCodec<uint32_t, PrimitiveType::UInt32> {};
template <>
struct Codec<int64_t> : PrimitiveCodec<int64_t, PrimitiveType::Int64> {};
template <>
struct Codec<uint64_t> : PrimitiveCodec<uint64_t, PrimitiveType::UInt64> {};
template <>
struct Codec<float> : PrimitiveCodec<float, PrimitiveType::Single> {};
template <>
struct Codec<double> : PrimitiveCodec<double, PrimitiveType::Double> {};

template <>
struct Codec<std::string> {
    static constexpr bool kNullable = true;

    static MemberDecl Decl(std::string_view name) {
        return {std::string(name), BinaryType::String, {}, {}, {}};
    }
    static void Write(GraphWriter& writer, const std::string& value) { writer.String(value); }
    static void Read(BindContext& context, const Value& value, std::string& out, const Where& where) {
        if (value.IsNull()) {
            out.clear();
        } else if (value.IsNode() && context.doc.NodeOf(value).kind == Node::Kind::String) {
            out = context.doc.NodeOf(value).text;
        } else {
            context.Fail(where, "expects a String, the stream has " + context.Describe(value));
        }
    }
};

template <class T>
struct Codec<std::optional<T>> {
    static_assert(Codec<T>::kNullable, "a primitive member cannot be null in the stream");
    static constexpr bool kNullable = true;

    static MemberDecl Decl(std::string_view name) { return Codec<T>::Decl(name); }
    static void Write(GraphWriter& writer, const std::optional<T>& value) {
        if (value) {
            Codec<T>::Write(writer, *value);
        } else {
            writer.Null();
        }
    }
    static void Read(BindContext& context, const Value& value, std::optional<T>& out, const Where& where) {
        if (value.IsNull()) {
            out.reset();
            return;
        }
        T item{};
        Codec<T>::Read(context, value, item, where);
        out = std::move(item);
    }
};

template <class S, class F>
constexpr void ForEachField(const S& schema, F&& f) {
    std::apply([&](const auto&... field) { (f(field), ...); }, schema.fields);
}

template <Record R>
struct Codec<R> {
    static constexpr bool kNullable = true;
    static constexpr auto kSchema = Schema<R>::Describe();

    static const ClassDecl& Class() {
        static const ClassDecl decl = [] {
            ClassDecl built{std::string(kSchema.className), std::string(kSchema.library), {}};
            ForEachField(kSchema, [&](const auto& field) {
                using M = std::remove_cvref_t<decltype(std::declval<R>().*(field.member))>;
                built.members.push_back(Codec<M>::Decl(field.name));
            });
            return built;
        }();
        return decl;
    }

    static MemberDecl Decl(std::string_view name) {
        return {std::string(name), BinaryType::Class, PrimitiveType::None, std::string(kSchema.className),
                std::string(kSchema.library)};
    }
    static void Write(GraphWriter& writer, const R& value) { writer.Deferred(&value, &WriteObject); }
    static void WriteObject(GraphWriter& writer, const void* object, int32_t id) {
        const R& record = *static_cast<const R*>(object);
        writer.BeginObject(id, Class());
        ForEachField(kSchema, [&](const auto& field) {
            using M = std::remove_cvref_t<decltype(record.*(field.member))>;
            Codec<M>::Write(writer, record.*(field.member));
        });
    }

    static void Read(BindContext& context, const Value& value, R& out, const Where& where) {
        if (value.IsNull()) {
            out = R{};
            return;
        }
        if (!value.IsNode() || context.doc.NodeOf(value).kind != Node::Kind::Object) {
            context.Fail(where, "expects an object of class '" + Class().name + "', the stream has " +
                                    context.Describe(value));
        }
        ReadObject(context, context.doc.NodeOf(value), out, where);
    }

    static void ReadObject(BindContext& context, const Node& node, R& out, const Where& where) {
        const ClassInfo& info = context.doc.ClassOf(node);
        if (info.name != Class().name) {
            context.Fail(where, "expects an object of class '" + Class().name +
                                    "', the stream has one of class '" + info.name + "'");
        }
        BindContext::Nesting nesting(context, node);
        const std::vector<int>& members = context.Members(node, Class());
        size_t index = 0;
        ForEachField(kSchema, [&](const auto& field) {
            using M = std::remove_cvref_t<decltype(out.*(field.member))>;
            const int member = members[index++];
            if (member >= 0)
                Codec<M>::Read(context, node.values[member], out.*(field.member), {&node, field.name});
        });
    }
};

// The assembly-qualified name of a list element type, as it appears inside List`1[[...]].
template <class E>
std::string ListElementName() {
    if constexpr (std::is_same_v<E, std::string>) {
        return "System.String, " + std::string(kSystemLibrary);
    } else {
        return std::string(Codec<E>::kSchema.className) + ", " + std::string(Codec<E>::kSchema.library);
    }
}

// The element class of "System.Collections.Generic.List`1[[Name, Library]]": "Name".
std::string_view ListElementClass(std::string_view listClass);

// Lists hold texts or records; for other element types there is no Codec, so Root<T> is simply false.
template <class E>
requires(std::is_same_v<E, std::string> || Record<E>) struct Codec<std::vector<E>> {
    static constexpr bool kNullable = true;

    static const ClassDecl& Class() {
        static const ClassDecl decl = [] {
            ClassDecl built{std::string(kListClassPrefix) + ListElementName<E>() + "]]", {}, {}};
            if constexpr (std::is_same_v<E, std::string>) {
                built.members.push_back({"_items", BinaryType::StringArray, {}, {}, {}});
            } else {
                built.members.push_back({"_items", BinaryType::Class, PrimitiveType::None,
                                         std::string(Codec<E>::kSchema.className) + "[]",
                                         std::string(Codec<E>::kSchema.library)});
            }
            built.members.push_back(Codec<int32_t>::Decl("_size"));
            built.members.push_back(Codec<int32_t>::Decl("_version"));
            return built;
        }();
        return decl;
    }

    static MemberDecl Decl(std::string_view name) {
        return {std::string(name), BinaryType::SystemClass, PrimitiveType::None, Class().name, {}};
    }
    static void Write(GraphWriter& writer, const std::vector<E>& value) {
        writer.Deferred(&value, &WriteObject);
    }
    static void WriteObject(GraphWriter& writer, const void* object, int32_t id) {
        const auto& list = *static_cast<const std::vector<E>*>(object);
        const int32_t size = Size(list);
        writer.BeginObject(id, Class());
        writer.Deferred(&list, &WriteItems);
        writer.Raw(size);
        // _version as in a list copied from a collection; .NET ignores it on reading. The capacity of
        // _items is the size: no null padding.
        writer.Raw(int32_t{0});
    }
    static void WriteItems(GraphWriter& writer, const void* object, int32_t id) {
        const auto& list = *static_cast<const std::vector<E>*>(object);
        if constexpr (std::is_same_v<E, std::string>) {
            writer.BeginStringArray(id, Size(list));
            for (const std::string& item : list) writer.String(item);
        } else {
            writer.BeginClassArray(id, Size(list), Codec<E>::kSchema.className, Codec<E>::kSchema.library);
            for (const E& item : list) writer.Deferred(&item, &Codec<E>::WriteObject);
        }
    }

    static void Read(BindContext& context, const Value& value, std::vector<E>& out, const Where& where) {
        out.clear();
        if (value.IsNull()) return;
        if (!value.IsNode()) context.Fail(where, "expects a list, the stream has " + context.Describe(value));
        const Node& node = context.doc.NodeOf(value);
        const Node* items = &node;
        size_t size = 0;
        if (node.kind == Node::Kind::Object) {
            const ClassInfo& info = context.doc.ClassOf(node);
            if (!info.name.starts_with(kListClassPrefix)) {
                context.Fail(where, "expects a list, the stream has " + context.Describe(value));
            }
            const std::string expected = std::string(ListElementClass(Class().name));
            if (ListElementClass(info.name) != expected) {
                context.Fail(where, "expects a list of " + expected + ", the stream has a list of " +
                                        std::string(ListElementClass(info.name)));
            }
            const int itemsAt = info.Find("_items");
            const int sizeAt = info.Find("_size");
            if (itemsAt < 0 || sizeAt < 0)
                context.Fail({&node, where.field}, "a list without _items or _size");
            const Value& itemsValue = node.values[itemsAt];
            int32_t declared = 0;
            Codec<int32_t>::Read(context, node.values[sizeAt], declared, {&node, "_size"});
            if (itemsValue.IsNull() && declared == 0) return;
            if (!itemsValue.IsNode() || context.doc.NodeOf(itemsValue).kind != Node::Kind::Array) {
                context.Fail({&node, "_items"},
                             "expects an array, the stream has " + context.Describe(itemsValue));
            }
            items = &context.doc.NodeOf(itemsValue);
            const size_t capacity = context.doc.ArrayLength(*items);
            if (declared < 0 || static_cast<size_t>(declared) > capacity) {
                context.Fail({&node, "_size"}, "a size of " + std::to_string(declared) + " for " +
                                                   std::to_string(capacity) + " items");
            }
            size = static_cast<size_t>(declared);
        } else if (node.kind == Node::Kind::Array) {
            size = context.doc.ArrayLength(node);
        } else {
            context.Fail(where, "expects a list, the stream has " + context.Describe(value));
        }
        // Only stored elements can be items: the rest are null and dropped, however large the capacity.
        size = std::min(size, items->values.size());
        out.reserve(size);
        for (size_t i = 0; i < size; ++i) {
            const Value& element = items->values[i];
            if (element.IsNull()) continue;
            E item{};
            Codec<E>::Read(context, element, item, {items, "an element"});
            out.push_back(std::move(item));
        }
    }

private:
    static int32_t Size(const std::vector<E>& list) {
        if (list.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
            throw std::length_error("nrbf: a list longer than a .NET list can be");
        }
        return static_cast<int32_t>(list.size());
    }
};

template <class T>
concept Root = requires(GraphWriter& writer, const void* object) {
    Codec<T>::WriteObject(writer, object, 1);
};

// The stream of one record (or one list of records) as root.
template <Root T>
std::vector<uint8_t> Serialize(const T& root) {
    std::vector<uint8_t> out;
    GraphWriter writer(out);
    writer.WriteStream(&root, &Codec<T>::WriteObject);
    return out;
}

// The root of `document` as a T; a root of another class or shape is an Error.
template <Root T>
T FromDocument(const Document& document) {
    BindContext context(document);
    Value root;
    root.kind = Value::Kind::Node;
    root.node = document.root;
    T out{};
    Codec<T>::Read(context, root, out, {&document.Root(), "the root"});
    return out;
}

template <Root T>
T Deserialize(std::span<const uint8_t> bytes) {
    return FromDocument<T>(Read(bytes));
}

}  // namespace engine::nrbf
