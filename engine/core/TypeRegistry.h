#pragma once
// The registry of component types: each type is declared once, in its own .cpp, with its name and fields
// (see Fields.h). Scenes, prefabs and view templates are built from those declarations, and so are copies.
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

// A named operation that data can call (animation events, button and event-channel bindings). It takes at
// most one argument, given as text, number or nothing. An event may also hand over its own record (pointer
// data), which operations declared with an R& or R* parameter receive.
struct MethodArg {
    std::string text;
    double number = 0;
    bool hasArg = false;
    void* record = nullptr;
    std::type_index recordType = typeid(void);

    // The record if it is a T, else null.
    template <class T>
    T* As() const {
        return recordType == typeid(T) ? static_cast<T*>(record) : nullptr;
    }
};

struct MethodInfo {
    std::string name;
    std::function<void(Component&, const MethodArg&)> invoke;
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
    static TypeInfo& Add(std::string_view name, std::type_index type,
                         std::function<std::unique_ptr<Component>()> create,
                         std::function<void(TypeInfo&)> declare);
    static const TypeInfo* Find(std::string_view name);
    static const TypeInfo* Find(std::type_index type);
    static std::vector<const TypeInfo*> All();
};

// Resolves "ref" ids of one data file and the prefabs it names; deferred so fields may refer forwards.
class LoadContext {
public:
    explicit LoadContext(std::string source) : source_(std::move(source)) {}
    void Register(int64_t id, Object* object);
    Object* Lookup(int64_t id) const;
    void Defer(std::function<void(LoadContext&)> step) { deferred_.push_back(std::move(step)); }
    void RunDeferred();
    const std::string& source() const { return source_; }
    void Error(std::string_view message);
    int errors() const { return errors_; }

private:
    std::string source_;
    std::vector<std::pair<int64_t, Object*>> objects_;
    std::vector<std::function<void(LoadContext&)>> deferred_;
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
