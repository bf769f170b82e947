/*
 * Supports binding decoded records to declared types: it words the errors, maps declared members
 * to those of a stored class, and limits how deep records may nest. Fail() throws on both its
 * paths, so callers do not continue after it. Members() keeps its maps in the context, and Nesting
 * counts its depth there.
 */
#include "engine/nrbf/Binding.h"

namespace engine::nrbf {

namespace {
constexpr int kMaxNesting = 64;
}

void BindContext::Fail(const Where& where, std::string_view message) const {
    if (where.node == nullptr) throw Error(0, "root", std::string(where.field) + ": " + std::string(message));
    const Node& node = *where.node;
    std::string record;
    switch (node.kind) {
        case Node::Kind::Object:
            record = doc.ClassOf(node).name;
            break;
        case Node::Kind::Array:
            record = "array " + std::to_string(node.id);
            break;
        case Node::Kind::String:
            record = "string " + std::to_string(node.id);
            break;
    }
    // For field "items" of array 7 and the message "is empty", the record reads "array 7" and the
    // text "'items' is empty".
    throw Error(node.offset, record,
                where.field.empty() ? message : "'" + std::string(where.field) + "' " + std::string(message));
}

std::string BindContext::Describe(const Value& value) const {
    switch (value.kind) {
        case Value::Kind::Null:
            return "null";
        case Value::Kind::Primitive:
            return std::string(ToString(value.type)) + " " + doc.PrimitiveText(value);
        case Value::Kind::Node:
            break;
    }
    const Node& node = doc.NodeOf(value);
    switch (node.kind) {
        case Node::Kind::String:
            return "a String";
        case Node::Kind::Object:
            return "an object of class '" + doc.ClassOf(node).name + "'";
        case Node::Kind::Array:
            break;
    }
    return "an array";
}

const std::vector<int>& BindContext::Members(const Node& node, const ClassDecl& decl) {
    for (const MemberMap& map : _maps) {
        // decl is compared by address, so an equal copy gets a map of its own, and a declaration
        // must outlive the context.
        if (map.classIndex == node.info && map.decl == &decl) return map.members;
    }
    const ClassInfo& info = doc.ClassOf(node);
    MemberMap& map = _maps.emplace_back(MemberMap{node.info, &decl, {}});
    map.members.reserve(decl.members.size());
    // Entry i belongs to decl.members[i], so each declared member adds exactly one entry.
    for (const MemberDecl& member : decl.members) map.members.push_back(info.Find(member.name));
    return map.members;
}

BindContext::Nesting::Nesting(BindContext& context, const Node& node) : _context(context) {
    if (++context._depth > kMaxNesting) {
        // A constructor that throws gets no destructor call, so the count is taken back by hand.
        // Depth 64 passes and 65 throws.
        --context._depth;
        context.Fail({&node, {}}, "records nest deeper than " + std::to_string(kMaxNesting));
    }
}

std::string_view ListElementClass(std::string_view listClass) {
    if (!listClass.starts_with(kListClassPrefix)) return {};
    std::string_view rest = listClass.substr(kListClassPrefix.size());
    // A rest of "Item, Core]" gives "Item". The result is a view into listClass.
    const size_t end = rest.find_first_of(",]");
    return end == std::string_view::npos ? rest : rest.substr(0, end);
}

}  // namespace engine::nrbf
