#pragma once
// The registry of component types: each type is declared once, in its own .cpp, with its name and fields
// (see Fields.h). Scenes, prefabs and view templates are built from those declarations, and so are copies.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {

class Component;
class Entity;
class Object;
class LoadContext;
class CloneContext;

struct FieldInfo {
    std::string name;
    std::function<void(Component&, const nlohmann::json&, LoadContext&)> read;
    std::function<void(const Component&, Component&, CloneContext&)> copy;
    std::function<void(const Component&, nlohmann::json&)> write;
};

// What a named operation takes, or what a call hands it: nothing, a bool, a whole number, a number, a text, or
// a run-time value of one other type (a pointer event, a texture), which data cannot spell.
struct ArgType {
    enum Kind : uint8_t { None, Bool, Int, Float, Text, Value };
    Kind kind = None;
    std::type_index value = typeid(void);  // the type of a Value
    bool optional = false;                 // a Value taken by pointer: null when the call carries none

    bool IsNumeric() const { return kind == Bool || kind == Int || kind == Float; }
    // "nothing", "a bool", "an int", "a float", "a text", "a PointerEventData".
    std::string Describe() const;
    friend bool operator==(const ArgType&, const ArgType&) = default;
};

// Whether an operation taking `param` can be called with a `given` argument (numbers convert among themselves).
bool ArgFits(const ArgType& param, const ArgType& given);

// The argument of a named operation (animation events, button and event-channel calls): a text, a number, or
// a run-time value (`value` of type `valueType`, reached by an operation that takes exactly that type).
struct MethodArg {
    std::string text;
    double number = 0;
    bool hasArg = false;
    void* value = nullptr;
    std::type_index valueType = typeid(void);
};

struct MethodInfo {
    std::string name;
    std::function<void(Component&, const MethodArg&)> invoke;
    ArgType param{};  // what the operation takes
};

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::type_index base = typeid(void);
    std::function<std::unique_ptr<Component>()> create;  // empty for abstract types
    std::function<void(TypeInfo&)> declare;
    bool declared = false;
    std::vector<FieldInfo> ownFields;
    std::vector<MethodInfo> ownMethods;

    // Own fields after the inherited ones, base first.
    std::vector<const FieldInfo*> AllFields() const;
    const FieldInfo* FindField(std::string_view field) const;
    const MethodInfo* FindMethod(std::string_view method) const;
};

class TypeRegistry {
public:
    // A second registration of a name (or of a type under another name) is a fault of the program: it is
    // logged and the process aborts, before any data could be read with the wrong type.
    static TypeInfo& Add(std::string_view name, std::type_index type,
                         std::function<std::unique_ptr<Component>()> create,
                         std::function<void(TypeInfo&)> declare);
    static const TypeInfo* Find(std::string_view name);
    static const TypeInfo* Find(std::type_index type);
    static std::vector<const TypeInfo*> All();
};

// One name space for every type that data names (components, records, enumerations): claims name for type.
// The same pair again is fine (a header's declaration seen from several files); a name taken by another
// type, or a type under a second name, logs both and aborts.
bool ClaimTypeName(std::string_view name, std::type_index type, std::string_view kind);
// The type that holds name, or typeid(void).
std::type_index TypeOfName(std::string_view name);

// Resolves "ref" ids of one data file and the prefabs it names; deferred so fields may refer forwards.
// Messages name where in the data they arise: "Guard/Turner.turns[1].angle: expected a number".
class LoadContext {
public:
    explicit LoadContext(std::string source) : source_(std::move(source)) {}
    void Register(int64_t id, Object* object);
    Object* Lookup(int64_t id) const;
    // Runs after the whole file is read, with the data path of the moment it was deferred.
    void Defer(std::function<void(LoadContext&)> step) { deferred_.push_back({path_, std::move(step)}); }
    void RunDeferred();
    const std::string& source() const { return source_; }
    void Error(std::string_view message);
    void Warning(std::string_view message);
    int errors() const { return errors_; }

    // The data path below which reads happen: pieces are appended as written ("Guard", "/Turner", ".turns",
    // an index as "[1]") and dropped when the scope ends.
    class Scope {
    public:
        Scope(LoadContext& ctx, std::string_view a, std::string_view b = {}, std::string_view c = {})
            : ctx_(ctx), size_(ctx.path_.size()) {
            ctx.path_.append(a).append(b).append(c);
        }
        Scope(LoadContext& ctx, size_t index) : ctx_(ctx), size_(ctx.path_.size()) {
            ctx.path_.append("[").append(std::to_string(index)).append("]");
        }
        ~Scope() { ctx_.path_.resize(size_); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        LoadContext& ctx_;
        size_t size_;
    };
    const std::string& path() const { return path_; }

private:
    std::string Where(std::string_view message) const;

    std::string source_;
    std::string path_;
    std::vector<std::pair<int64_t, Object*>> objects_;
    std::vector<std::pair<std::string, std::function<void(LoadContext&)>>> deferred_;
    int errors_ = 0;
};

// Maps originals to copies while a tree is instantiated.
class CloneContext {
public:
    void Map(const Object* original, Object* copy) { map_.emplace_back(original, copy); }
    Object* Lookup(const Object* original) const;  // the copy, or null when outside the copied tree

private:
    std::vector<std::pair<const Object*, Object*>> map_;
};

}  // namespace engine
