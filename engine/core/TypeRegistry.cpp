/*
 * Keeps the table of component types, found by name or by C++ type, along with helpers for reading
 * and copying their data. Add claims the name and stores a TypeInfo; its declare callback waits
 * until Find or All first hands the type out. Field and method searches start at a type and
 * continue through its base. Clashing registrations stop the program, while errors in loaded data
 * are logged and counted by LoadContext.
 */
#include "engine/core/TypeRegistry.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <unordered_map>

#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Query.h"

namespace engine {
namespace {

// byName owns the infos and byType points at the same objects, which stay in place as the map
// grows. std::less<> lets a string_view be looked up without making a string.
struct Registry {
    std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> byName;
    std::unordered_map<std::type_index, TypeInfo*> byType;
};

// A function-local static is built on first use, so types can register from static initialisers in
// any order.
Registry& registry() {
    static Registry r;
    return r;
}

// Kept as a one-to-one pairing: each name has one type and each type one name. Types other than
// components can claim names here too.
struct Names {
    std::map<std::string, std::type_index, std::less<>> types;
    std::unordered_map<std::type_index, std::string> names;
};

Names& names() {
    static Names n;
    return n;
}

// The demangler returns a malloc'd buffer, hence free, which also accepts the null of a failed
// call. The raw name is used on failure.
std::string Readable(std::type_index type) {
    int status = 0;
    char* plain = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && plain ? plain : type.name();
    std::free(plain);
    return out;
}

[[noreturn]] void Fatal(const std::string& line) {
    Log::Error(line);
    std::fprintf(stderr, "%s\n", line.c_str());  // the log may not be set up this early
    // abort need not flush open streams, so this is done first or the message could be lost.
    std::fflush(nullptr);
    std::abort();
}

// The flag is set before the callback, so a declare that looks up its own type gets the info back
// instead of recursing without end. At that moment the info may be only partly filled.
TypeInfo* Ensure(TypeInfo* info) {
    if (info && !info->declared) {
        info->declared = true;
        if (info->declare) info->declare(*info);
    }
    return info;
}

}  // namespace

// ClaimTypeName accepts the same name and type a second time, so the byName check is what catches
// a component declared twice.
TypeInfo& TypeRegistry::Add(std::string_view name, std::type_index type,
                            std::function<std::unique_ptr<Component>()> create,
                            std::function<void(TypeInfo&)> declare) {
    ClaimTypeName(name, type, "component type");
    Registry& r = registry();
    // Two declarations of one component: the second would silently replace the first's fields.
    if (r.byName.contains(name))
        Fatal("Type registry: the component type \"" + std::string(name) + "\" is declared twice");
    auto info = std::make_unique<TypeInfo>();
    info->name = std::string(name);
    info->type = type;
    info->create = std::move(create);
    info->declare = std::move(declare);
    TypeInfo* raw = info.get();
    r.byName[std::string(name)] = std::move(info);
    r.byType[type] = raw;
    return *raw;
}

// Repeating a known pair is fine, and a pair that is new on both sides is recorded. Anything else
// is fatal: if type T holds "A", then T asking for "B" stops the program, as does another type
// asking for "A". It therefore never returns false.
bool ClaimTypeName(std::string_view name, std::type_index type, std::string_view kind) {
    Names& n = names();
    auto byName = n.types.find(name);
    auto byType = n.names.find(type);
    if (byName != n.types.end() && byName->second == type) return true;
    if (byName == n.types.end() && byType == n.names.end()) {
        n.types.emplace(std::string(name), type);
        n.names.emplace(type, std::string(name));
        return true;
    }
    // Silently keeping one of the two would read data into the wrong type; stop before any is read.
    std::string line = "Type registry: the " + std::string(kind) + " " + Readable(type) + " registers \"" +
                       std::string(name) + "\", ";
    if (byName != n.types.end())
        line += "a name " + Readable(byName->second) + " already holds";
    else
        line += "but it is already registered as \"" + byType->second + "\"";
    line += "; give each type its own namespaced name (\"SpitChain.Game\")";
    Fatal(line);
}

// typeid(void) stands for an unknown name.
std::type_index TypeOfName(std::string_view name) {
    auto it = names().types.find(name);
    return it == names().types.end() ? std::type_index(typeid(void)) : it->second;
}

std::string ArgType::Describe() const {
    switch (kind) {
        case None:
            return "nothing";
        case Bool:
            return "a bool";
        case Int:
            return "an int";
        case Float:
            return "a float";
        case Text:
            return "a text";
        case Value:
            break;
    }
    return "a " + Readable(value);
}

// A method that takes nothing accepts any argument. Numeric kinds are interchangeable, an optional
// non-numeric parameter may be left out, and otherwise both the kind and the value type must match
// exactly.
bool ArgFits(const ArgType& param, const ArgType& given) {
    if (param.kind == ArgType::None) return true;
    if (param.IsNumeric()) return given.IsNumeric();
    if (param.optional && given.kind == ArgType::None) return true;
    return param.kind == given.kind && param.value == given.value;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) {
    Registry& r = registry();
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : Ensure(it->second.get());
}

const TypeInfo* TypeRegistry::Find(std::type_index type) {
    Registry& r = registry();
    auto it = r.byType.find(type);
    return it == r.byType.end() ? nullptr : Ensure(it->second);
}

// Declares each type not yet declared; the result is sorted by name.
std::vector<const TypeInfo*> TypeRegistry::All() {
    std::vector<const TypeInfo*> out;
    for (auto& [name, info] : registry().byName) out.push_back(Ensure(info.get()));
    return out;
}

// Base fields come first, from the root of the chain down. The pointers lead into ownFields, so
// they hold only while those lists do not change.
std::vector<const FieldInfo*> TypeInfo::AllFields() const {
    std::vector<const FieldInfo*> out;
    if (base != typeid(void)) {
        if (const TypeInfo* b = TypeRegistry::Find(base)) out = b->AllFields();
    }
    for (auto& f : ownFields) out.push_back(&f);
    return out;
}

// Own fields are searched before the base, so a field hides a base field of the same name.
// FindMethod follows the same order.
const FieldInfo* TypeInfo::FindField(std::string_view field) const {
    for (auto& f : ownFields)
        if (f.name == field) return &f;
    if (base != typeid(void))
        if (const TypeInfo* b = TypeRegistry::Find(base)) return b->FindField(field);
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view method) const {
    for (auto& m : ownMethods)
        if (m.name == method) return &m;
    if (base != typeid(void))
        if (const TypeInfo* b = TypeRegistry::Find(base)) return b->FindMethod(method);
    return nullptr;
}

// When an id is repeated, the first object keeps it and the error is counted.
void LoadContext::Register(int64_t id, Object* object) {
    for (auto& [k, v] : objects_)
        if (k == id) {
            Error("id " + std::to_string(id) + " is used twice");
            return;
        }
    objects_.emplace_back(id, object);
}

Object* LoadContext::Lookup(int64_t id) const {
    for (auto& [k, v] : objects_)
        if (k == id) return v;
    return nullptr;
}

// The list is moved out first, so a step that defers another does not change the list being
// walked; the new one waits for the next call. Each step runs under its recorded path, so its
// messages name the right place.
void LoadContext::RunDeferred() {
    auto steps = std::move(deferred_);
    deferred_.clear();
    std::string saved = path_;
    for (auto& [path, step] : steps) {
        path_ = path;
        step(*this);
    }
    path_ = saved;
}

std::string LoadContext::Where(std::string_view message) const {
    std::string line = source_ + ": ";
    if (!path_.empty()) line += path_ + ": ";
    line += message;
    return line;
}

void LoadContext::Error(std::string_view message) {
    ++errors_;
    Log::Error(Where(message));
}

void LoadContext::Warning(std::string_view message) {
    Log::Warning(Where(message));
}

// Null also for an object that was not part of the copy.
Object* CloneContext::Lookup(const Object* original) const {
    if (!original) return nullptr;
    for (auto& [o, c] : map_)
        if (o == original) return c;
    return nullptr;
}

// Text is "#RRGGBB" with optional alpha: "#FF8000" gives 1, 128/255 = about 0.502, 0 and alpha 1.
// Array numbers are taken as they are, not divided by 255. Text that is too short or lacks the '#'
// is an error and leaves the colour unchanged.
void FieldCodec<Color>::Read(const nlohmann::json& j, Color& o, LoadContext& c) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if (s.size() >= 7 && s[0] == '#') {
            auto hex = [&](size_t at) { return std::stoi(s.substr(at, 2), nullptr, 16) / 255.0f; };
            try {
                // stoi throws when a pair does not start as a number; the empty catch then falls
                // through to the error below.
                o = {hex(1), hex(3), hex(5), s.size() >= 9 ? hex(7) : 1.0f};
                return;
            } catch (...) {
            }
        }
        c.Error("bad colour " + s);
        return;
    }
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        o.r = j[0].get<float>();
        o.g = j[1].get<float>();
        o.b = j[2].get<float>();
        o.a = j.size() == 4 ? j[3].get<float>() : 1.0f;
        return;
    }
    c.Error("expected a colour");
}

// Takes the first match in scene order, with the persistent scene searched last. Each call walks
// the entities one by one, so keep the result rather than searching every frame.
Entity* FindEntity(std::string_view name) {
    for (Scene* s : World::Get().scenes().loadedScenes())
        for (auto& e : s->entities())
            if (e->activeInHierarchy() && !e->isDestroyed() && e->name() == name) return e.get();
    return nullptr;
}

}  // namespace engine
