/*
 * Turns a parsed stream into ordered JSON: the libraries, the tree below the root, then under
 * "objects" whatever that tree left out. An object or array is printed in full once, and its other
 * mentions become a "$ref" to its id, which keeps cycles finite. Two pieces of state drive this: a
 * flag per node for those already printed, and a queue of those met too deep to print in place.
 */
#include "engine/nrbf/DocumentJson.h"

#include <nlohmann/json.hpp>

#include <bit>
#include <charconv>
#include <cmath>
#include <deque>
#include <string>

namespace engine::nrbf {
namespace {

using Json = nlohmann::ordered_json;

// Deeper references print as {"$ref": id} and the object goes to "objects", so printing never recurses
// without bound however the graph is shaped.
constexpr int kMaxInlineDepth = 32;

// Serves a single Run: the flags are never reset, so a second one would print an object root as a
// mere "$ref".
class JsonWriter {
public:
    explicit JsonWriter(const Document& document) : _doc(document), _expanded(document.nodes.size(), false) {}

    Json Run() {
        Json out = Json::object();
        Json libraries = Json::array();
        for (const Library& library : _doc.libraries)
            libraries.push_back({{"id", library.id}, {"name", library.name}});
        out["libraries"] = std::move(libraries);
        // The root goes first, so what it reaches is nested below it as far as the depth limit
        // allows.
        out["root"] = NodeJson(_doc.root, 0);
        Json objects = Json::array();
        while (!_waiting.empty()) {
            const uint32_t index = _waiting.front();
            _waiting.pop_front();
            // A node can be queued more than once, or be printed in place after it was queued, so
            // the flag is tested again here. Starting over at depth 0 gives it a full depth
            // allowance of its own, and it may queue more nodes.
            if (!_expanded[index]) objects.push_back(NodeJson(index, 0));
        }
        // Objects the root never reaches are still part of the stream.
        for (uint32_t i = 0; i < _doc.nodes.size(); ++i) {
            // Strings are skipped because they print as plain text wherever they are used and
            // never get a flag.
            if (!_expanded[i] && _doc.nodes[i].kind != Node::Kind::String) {
                objects.push_back(NodeJson(i, 0));
                // Emptying the queue now keeps the parts cut off by depth right behind the object
                // they belong to, instead of in index order.
                while (!_waiting.empty()) {
                    const uint32_t index = _waiting.front();
                    _waiting.pop_front();
                    if (!_expanded[index]) objects.push_back(NodeJson(index, 0));
                }
            }
        }
        if (!objects.empty()) out["objects"] = std::move(objects);
        return out;
    }

private:
    static std::string TypeText(const Document& doc, const MemberType& type) {
        // Appended piece by piece: g++ 12 at -O3 misreads `" " + std::string` as an overlapping copy.
        std::string text(ToString(type.binary));
        // Only types with additional information get a suffix; for the others the name of the
        // binary type says it all.
        if (type.binary == BinaryType::Primitive || type.binary == BinaryType::PrimitiveArray) {
            text.append(" ").append(ToString(type.primitive));
        } else if (type.binary == BinaryType::SystemClass) {
            text.append(" ").append(type.className);
        } else if (type.binary == BinaryType::Class) {
            text.append(" ")
                .append(type.className)
                .append(" (")
                .append(doc.LibraryName(type.libraryId))
                .append(")");
        }
        return text;
    }

    Json Primitive(const Value& value) const {
        switch (value.type) {
            case PrimitiveType::Boolean:
                return value.AsBool();
            case PrimitiveType::Byte:
            case PrimitiveType::UInt16:
            case PrimitiveType::UInt32:
            case PrimitiveType::UInt64:
                // Kept unsigned, so a UInt64 above the Int64 maximum does not turn negative.
                return value.AsUInt64();
            case PrimitiveType::SByte:
            case PrimitiveType::Int16:
            case PrimitiveType::Int32:
            case PrimitiveType::Int64:
            case PrimitiveType::TimeSpan:
                return value.AsInt64();
            // Bits 0x4000000000000005 give ticks 5 and kind 1.
            case PrimitiveType::DateTime:
                // 62 bits of ticks, 2 bits of DateTimeKind.
                return {{"ticks", value.AsInt64() & 0x3FFFFFFFFFFFFFFF}, {"kind", value.AsUInt64() >> 62}};
            case PrimitiveType::Single:
            case PrimitiveType::Double: {
                const double number = value.AsDouble();
                if (!std::isfinite(number)) return _doc.PrimitiveText(value);  // JSON has no NaN or infinity
                // Through the shortest text of the value's own width, so 0.1f prints as 0.1.
                const std::string text = _doc.PrimitiveText(value);
                // Starts as the value itself, which from_chars leaves alone if it cannot parse the
                // text.
                double parsed = number;
                std::from_chars(text.data(), text.data() + text.size(), parsed);
                return parsed;
            }
            // Char and Decimal become JSON strings; a Decimal thus keeps digits that a double
            // would lose.
            default:
                return _doc.PrimitiveText(value);
        }
    }

    Json ValueJson(const Value& value, bool typedSlot, int depth) {
        switch (value.kind) {
            case Value::Kind::Null:
                return nullptr;
            case Value::Kind::Primitive:
                // A typed slot has its primitive type stated beside it, in "type" or "element", so
                // 5 prints as 5. In any other slot the number alone would lose its type, so it is
                // wrapped with "$type".
                if (typedSlot) return Primitive(value);
                return {{"$type", std::string(ToString(value.type))}, {"value", Primitive(value)}};
            case Value::Kind::Node:
                break;
        }
        // The only place where depth grows: one level per reference followed.
        return NodeJson(value.node, depth + 1);
    }

    Json NodeJson(uint32_t index, int depth) {
        const Node& node = _doc.nodes[index];
        if (node.kind == Node::Kind::String) return node.text;
        // Depth 32 is still printed in place, 33 is not. A node that was already printed needs no
        // place in the queue.
        if (_expanded[index] || depth > kMaxInlineDepth) {
            if (!_expanded[index]) _waiting.push_back(index);
            return {{"$ref", node.id}};
        }
        // Set before the members are visited, so an object that contains itself finds the flag and
        // prints a "$ref" instead of recursing.
        _expanded[index] = true;
        Json out = Json::object();
        out["$id"] = node.id;
        out["$record"] = std::string(ToString(node.record));
        if (node.kind == Node::Kind::Object) {
            const ClassInfo& info = _doc.ClassOf(node);
            out["$class"] = info.name;
            if (info.libraryId != 0) out["$library"] = std::string(_doc.LibraryName(info.libraryId));
            Json members = Json::array();
            for (size_t i = 0; i < node.values.size(); ++i) {
                Json member = Json::object();
                member["name"] = info.memberNames[i];
                // hasTypes is tested before indexing, since memberTypes is empty without it.
                // Primitives in such a class count as untyped and carry their own "$type".
                const bool typed = info.hasTypes && info.memberTypes[i].binary == BinaryType::Primitive;
                member["type"] = info.hasTypes ? TypeText(_doc, info.memberTypes[i]) : "untyped";
                member["value"] = ValueJson(node.values[i], typed, depth);
                members.push_back(std::move(member));
            }
            out["members"] = std::move(members);
        } else {
            const ArrayInfo& array = _doc.ArrayOf(node);
            out["$array"] = std::string(ToString(array.shape));
            out["element"] = TypeText(_doc, array.element);
            out["lengths"] = array.lengths;
            if (!array.lowerBounds.empty()) out["lowerBounds"] = array.lowerBounds;
            const bool typed = array.element.binary == BinaryType::Primitive;
            Json items = Json::array();
            for (const Value& value : node.values) items.push_back(ValueJson(value, typed, depth));
            out["items"] = std::move(items);
            const size_t length = _doc.ArrayLength(node);
            // With a full length of 10 and 3 stored values this is 7, so a huge, mostly null array
            // stays short in the output.
            if (length > node.values.size()) out["trailingNulls"] = length - node.values.size();
        }
        return out;
    }

    // Held by reference: the document must outlive the writer and keep its nodes unchanged, as the
    // flags and the queue go by node index.
    const Document& _doc;
    std::vector<bool> _expanded;
    std::deque<uint32_t> _waiting;
};

}  // namespace

nlohmann::ordered_json ToJson(const Document& document) {
    return JsonWriter(document).Run();
}

}  // namespace engine::nrbf
