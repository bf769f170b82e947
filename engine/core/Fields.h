#pragma once
// Declaring a component's type and fields, once, in the component's .cpp:
//
//   ZP_COMPONENT(SpitChainGame::Human, "SpitChainGame.Human") {
//       type.Base<SpitChainGame::GameItem>();
//       type.Field("speed", &Human::speed);
//       type.Field("target", &Human::target);   // Ref<Entity> or Ref<SomeComponent>: {"ref": id} in data
//   }
//
// A field type needs a FieldCodec: numbers, bool, enums, text, vectors, colours, Ref<T>, std::vector<...> are
// here; asset types add their own specialisation next to the asset.
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Entity.h"
#include "engine/core/Math.h"
#include "engine/core/Prefabs.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

template <class M, class Enable = void>
struct FieldCodec;

template <class M>
struct FieldCodec<M, std::enable_if_t<std::is_arithmetic_v<M> || std::is_enum_v<M>>> {
    static void Read(const nlohmann::json& j, M& out, LoadContext& ctx) {
        if constexpr (std::is_same_v<M, bool>) {
            if (j.is_boolean())
                out = j.get<bool>();
            else if (j.is_number())
                out = j.get<double>() != 0;
            else
                ctx.Error("expected a bool");
        } else if constexpr (std::is_enum_v<M>) {
            if (j.is_number())
                out = static_cast<M>(j.get<int64_t>());
            else
                ctx.Error("expected an enumeration value");
        } else {
            if (j.is_number())
                out = static_cast<M>(j.get<double>());
            else
                ctx.Error("expected a number");
        }
    }
    static void Copy(const M& src, M& dst, CloneContext&) { dst = src; }
    static void Write(const M& v, nlohmann::json& j) {
        if constexpr (std::is_enum_v<M>)
            j = static_cast<int64_t>(v);
        else
            j = v;
    }
};

template <>
struct FieldCodec<std::string> {
    static void Read(const nlohmann::json& j, std::string& out, LoadContext& ctx) {
        if (j.is_string())
            out = j.get<std::string>();
        else if (j.is_null())
            out.clear();
        else
            ctx.Error("expected a text");
    }
    static void Copy(const std::string& src, std::string& dst, CloneContext&) { dst = src; }
    static void Write(const std::string& v, nlohmann::json& j) { j = v; }
};

namespace detail {
template <class V, int N>
void ReadFloats(const nlohmann::json& j, V& out, LoadContext& ctx) {
    if (!j.is_array() || j.size() != N) {
        ctx.Error("expected an array of " + std::to_string(N) + " numbers");
        return;
    }
    for (int i = 0; i < N; ++i)
        if (j[i].is_number()) out[i] = j[i].get<float>();
}
}  // namespace detail

template <>
struct FieldCodec<Vector2> {
    static void Read(const nlohmann::json& j, Vector2& o, LoadContext& c) {
        detail::ReadFloats<Vector2, 2>(j, o, c);
    }
    static void Copy(const Vector2& s, Vector2& d, CloneContext&) { d = s; }
    static void Write(const Vector2& v, nlohmann::json& j) { j = {v.x, v.y}; }
};
template <>
struct FieldCodec<Vector3> {
    static void Read(const nlohmann::json& j, Vector3& o, LoadContext& c) {
        detail::ReadFloats<Vector3, 3>(j, o, c);
    }
    static void Copy(const Vector3& s, Vector3& d, CloneContext&) { d = s; }
    static void Write(const Vector3& v, nlohmann::json& j) { j = {v.x, v.y, v.z}; }
};
template <>
struct FieldCodec<Vector4> {
    static void Read(const nlohmann::json& j, Vector4& o, LoadContext& c) {
        detail::ReadFloats<Vector4, 4>(j, o, c);
    }
    static void Copy(const Vector4& s, Vector4& d, CloneContext&) { d = s; }
    static void Write(const Vector4& v, nlohmann::json& j) { j = {v.x, v.y, v.z, v.w}; }
};
// Rotations are written as Euler angles in degrees ([x, y, z]) or as a quaternion ([x, y, z, w]).
template <>
struct FieldCodec<Quaternion> {
    static void Read(const nlohmann::json& j, Quaternion& o, LoadContext& c) {
        if (j.is_array() && j.size() == 4) {
            Vector4 v;
            detail::ReadFloats<Vector4, 4>(j, v, c);
            o = Quaternion(v.w, v.x, v.y, v.z);
        } else {
            Vector3 e{0, 0, 0};
            detail::ReadFloats<Vector3, 3>(j, e, c);
            o = math::Euler(e);
        }
    }
    static void Copy(const Quaternion& s, Quaternion& d, CloneContext&) { d = s; }
    static void Write(const Quaternion& v, nlohmann::json& j) { j = {v.x, v.y, v.z, v.w}; }
};
// Colours: [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldCodec<Color> {
    static void Read(const nlohmann::json& j, Color& o, LoadContext& c);
    static void Copy(const Color& s, Color& d, CloneContext&) { d = s; }
    static void Write(const Color& v, nlohmann::json& j) { j = {v.r, v.g, v.b, v.a}; }
};
template <>
struct FieldCodec<Rect> {
    static void Read(const nlohmann::json& j, Rect& o, LoadContext& c) {
        Vector4 v{o.x, o.y, o.width, o.height};
        detail::ReadFloats<Vector4, 4>(j, v, c);
        o = {v.x, v.y, v.z, v.w};
    }
    static void Copy(const Rect& s, Rect& d, CloneContext&) { d = s; }
    static void Write(const Rect& v, nlohmann::json& j) { j = {v.x, v.y, v.width, v.height}; }
};

// References: {"ref": id} to an entity or component of the same file ({"ref": id, "path": "Body/Head"} to an
// entity below it, such as a part of a prefab copy), {"prefab": "Prefabs/Name"} to a template,
// or null. A reference to an entity where a component is expected takes that entity's component of the type.
template <class T>
struct FieldCodec<Ref<T>> {
    static T* From(Object* o) {
        if (!o) return nullptr;
        if (auto* t = dynamic_cast<T*>(o)) return t;
        if constexpr (std::is_base_of_v<Component, T>) {
            if (auto* e = dynamic_cast<Entity*>(o)) return e->GetComponent<T>();
        } else if constexpr (std::is_same_v<T, Entity>) {
            if (auto* c = dynamic_cast<Component*>(o)) return &c->entity();
        }
        return nullptr;
    }
    static void Read(const nlohmann::json& j, Ref<T>& out, LoadContext& ctx) {
        if (j.is_null()) {
            out = nullptr;
        } else if (j.is_object() && j.contains("ref") && j["ref"].is_number_integer()) {
            int64_t id = j["ref"].get<int64_t>();
            // "path" reaches into the tree under the referenced entity, e.g. a part of a prefab copy.
            std::string path =
                j.contains("path") && j["path"].is_string() ? j["path"].get<std::string>() : "";
            ctx.Defer([&out, id, path](LoadContext& c) {
                Object* target = c.Lookup(id);
                if (!path.empty()) {
                    Entity* base = dynamic_cast<Entity*>(target);
                    if (!base)
                        if (auto* comp = dynamic_cast<Component*>(target)) base = &comp->entity();
                    target = base ? base->Find(path) : nullptr;
                }
                out = From(target);
                if (!out)
                    c.Error("reference " + std::to_string(id) + (path.empty() ? "" : "/" + path) +
                            " names nothing of the expected type");
            });
        } else if (j.is_object() && j.contains("prefab") && j["prefab"].is_string()) {
            out = From(Prefabs::Load(j["prefab"].get<std::string>()));
            if (!out) ctx.Error("prefab " + j["prefab"].get<std::string>() + " could not be used here");
        } else {
            ctx.Error("expected {\"ref\": id}, {\"prefab\": path} or null");
        }
    }
    static void Copy(const Ref<T>& src, Ref<T>& dst, CloneContext& ctx) {
        T* original = src.Get();
        if (Object* mapped = ctx.Lookup(original))
            dst = static_cast<T*>(mapped);
        else
            dst = src;
    }
    static void Write(const Ref<T>& v, nlohmann::json& j) {
        if (T* t = v.Get())
            j = {{"instance", t->GetInstanceId().index}};
        else
            j = nullptr;
    }
};

template <class E>
struct FieldCodec<std::vector<E>> {
    static void Read(const nlohmann::json& j, std::vector<E>& out, LoadContext& ctx) {
        if (!j.is_array()) {
            ctx.Error("expected an array");
            return;
        }
        out.clear();
        out.resize(j.size());  // sized first: deferred references keep the element addresses
        for (size_t i = 0; i < j.size(); ++i) FieldCodec<E>::Read(j[i], out[i], ctx);
    }
    static void Copy(const std::vector<E>& src, std::vector<E>& dst, CloneContext& ctx) {
        dst.clear();
        dst.resize(src.size());
        for (size_t i = 0; i < src.size(); ++i) FieldCodec<E>::Copy(src[i], dst[i], ctx);
    }
    static void Write(const std::vector<E>& v, nlohmann::json& j) {
        j = nlohmann::json::array();
        for (auto& e : v) {
            nlohmann::json item;
            FieldCodec<E>::Write(e, item);
            j.push_back(std::move(item));
        }
    }
};

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class B>
    void Base() {
        info_.base = typeid(B);
    }

    template <class M, class Owner>
    void Field(std::string name, M Owner::*member) {
        FieldInfo f;
        f.name = std::move(name);
        f.read = [member](Component& c, const nlohmann::json& j, LoadContext& ctx) {
            FieldCodec<M>::Read(j, static_cast<T&>(c).*member, ctx);
        };
        f.copy = [member](const Component& src, Component& dst, CloneContext& ctx) {
            FieldCodec<M>::Copy(static_cast<const T&>(src).*member, static_cast<T&>(dst).*member, ctx);
        };
        f.write = [member](const Component& c, nlohmann::json& j) {
            FieldCodec<M>::Write(static_cast<const T&>(c).*member, j);
        };
        info_.ownFields.push_back(std::move(f));
    }

    // Named operations: void() or void(Arg) with Arg a number, bool or text.
    template <class Owner>
    void Method(std::string name, void (Owner::*method)()) {
        info_.ownMethods.push_back(
            {std::move(name), [method](Component& c, const MethodArg&) { (static_cast<T&>(c).*method)(); }});
    }
    template <class Owner, class Arg>
    void Method(std::string name, void (Owner::*method)(Arg)) {
        using A = std::decay_t<Arg>;
        info_.ownMethods.push_back({std::move(name), [method](Component& c, const MethodArg& a) {
                                        if constexpr (std::is_same_v<A, std::string>)
                                            (static_cast<T&>(c).*method)(a.text);
                                        else if constexpr (std::is_same_v<A, std::string_view>)
                                            (static_cast<T&>(c).*method)(a.text);
                                        else
                                            (static_cast<T&>(c).*method)(static_cast<A>(a.number));
                                    }});
    }

private:
    TypeInfo& info_;
};

template <class T>
bool RegisterComponentType(std::string_view name, void (*declare)(TypeBuilder<T>&)) {
    std::function<std::unique_ptr<Component>()> create;
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
        create = [] { return std::unique_ptr<Component>(Component::Make<T>()); };
    TypeRegistry::Add(name, typeid(T), std::move(create), [declare](TypeInfo& info) {
        TypeBuilder<T> builder(info);
        declare(builder);
    });
    return true;
}

}  // namespace engine

#define ZP_CONCAT_INNER(a, b) a##b
#define ZP_CONCAT(a, b) ZP_CONCAT_INNER(a, b)
#define ZP_COMPONENT(Type, Name)                                                      \
    static void ZP_CONCAT(zpDeclare, __LINE__)(::engine::TypeBuilder<Type> & type);   \
    [[maybe_unused]] static const bool ZP_CONCAT(zpRegistered, __LINE__) =            \
        ::engine::RegisterComponentType<Type>(Name, &ZP_CONCAT(zpDeclare, __LINE__)); \
    static void ZP_CONCAT(zpDeclare, __LINE__)([[maybe_unused]] ::engine::TypeBuilder<Type> & type)
