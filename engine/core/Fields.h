#pragma once
// Declaring a component's type and fields, once, in the component's .cpp:
//
//   ZP_COMPONENT(SpitChainGame::Human, "SpitChainGame.Human") {
//       type.Base<SpitChainGame::GameItem>();
//       type.Field("speed", &Human::speed);
//       type.Field("target", &Human::target);   // Ref<Entity> or Ref<SomeComponent>: {"ref": id} in data
//       type.Method("Spit", &Human::Spit);       // callable from animation events and bound calls
//   }
//
// The registered name is the game's namespace and the type ("SpitChainGame.Human"); only engine types have
// plain names ("Button"). A name registered twice stops the program at start-up.
// A field type needs a FieldCodec: numbers, bool, enumerations and records (PlainData.h), text, vectors,
// colours, Ref<T>, std::vector<...> and bound calls (BoundCall.h) are here; asset types add their own
// specialisation next to the asset. A field type without one stops the build with a message saying so.
#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/BoundCall.h"
#include "engine/core/Entity.h"
#include "engine/core/Math.h"
#include "engine/core/PlainData.h"
#include "engine/core/Prefabs.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

template <class M, class Enable = void>
struct FieldCodec;

template <class M>
concept HasFieldCodec = requires {
    &FieldCodec<M>::Read;
};

template <class M>
struct FieldCodec<M, std::enable_if_t<std::is_arithmetic_v<M>>> {
    static void Read(const nlohmann::json& j, M& out, LoadContext& ctx) {
        if constexpr (std::is_same_v<M, bool>) {
            if (j.is_boolean())
                out = j.get<bool>();
            else if (j.is_number())
                out = j.get<double>() != 0;
            else
                ctx.Error("expected a bool");
        } else {
            if (j.is_number())
                out = static_cast<M>(j.get<double>());
            else
                ctx.Error("expected a number");
        }
    }
    static void Copy(const M& src, M& dst, CloneContext&) { dst = src; }
    static void Write(const M& v, nlohmann::json& j) {
        if constexpr (std::is_same_v<M, float>) {
            // The shortest text that reads back as the float: 0.1f is written 0.1, not 0.10000000149.
            char buffer[32];
            auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
            double shortest = 0;
            std::from_chars(buffer, end, shortest);
            j = shortest;
        } else {
            j = v;
        }
    }
};

// Enumerations: a declared one (ZP_ENUM) by name or declared number, written by name; others by number.
template <class M>
struct FieldCodec<M, std::enable_if_t<std::is_enum_v<M>>> {
    static void Read(const nlohmann::json& j, M& out, LoadContext& ctx) {
        if constexpr (DeclaredEnum<M>) {
            const EnumValues<M>& values = EnumValuesOf<M>();
            if (j.is_string()) {
                if (const M* v = values.Find(j.get<std::string>()))
                    out = *v;
                else
                    ctx.Error("unknown " + values.name + " \"" + j.get<std::string>() + "\" (one of " +
                              values.List() + ")");
            } else if (j.is_number_integer()) {
                M v = static_cast<M>(j.get<int64_t>());
                if (values.NameOf(v))
                    out = v;
                else
                    ctx.Error(std::to_string(j.get<int64_t>()) + " is no " + values.name + " (one of " +
                              values.List() + ")");
            } else {
                ctx.Error("expected a " + values.name + " name (one of " + values.List() + ")");
            }
        } else {
            if (j.is_number_integer())
                out = static_cast<M>(j.get<int64_t>());
            else
                ctx.Error("expected an enumeration value (a number)");
        }
    }
    static void Copy(const M& src, M& dst, CloneContext&) { dst = src; }
    static void Write(const M& v, nlohmann::json& j) {
        if constexpr (DeclaredEnum<M>) {
            if (const std::string* n = EnumValuesOf<M>().NameOf(v)) {
                j = *n;
                return;
            }
        }
        j = static_cast<int64_t>(v);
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
struct FieldCodec<std::vector<E>, std::enable_if_t<HasFieldCodec<E>>> {
    static void Read(const nlohmann::json& j, std::vector<E>& out, LoadContext& ctx) {
        if (!j.is_array()) {
            ctx.Error("expected an array");
            return;
        }
        out.clear();
        out.resize(j.size());  // sized first: deferred references keep the element addresses
        for (size_t i = 0; i < j.size(); ++i) {
            LoadContext::Scope at(ctx, i);
            FieldCodec<E>::Read(j[i], out[i], ctx);
        }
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

#define ZP_NO_CODEC_MESSAGE                                                                              \
    "this field type has no FieldCodec (the type is M in the line above): declare it with ZP_RECORD or " \
    "ZP_ENUM (engine/core/PlainData.h) or specialise engine::FieldCodec"

// Plain records declared with ZP_RECORD: a JSON object of their declared fields. Unknown keys are warned
// about and passed over; a field missing from the data keeps the record's default.
template <class R>
class RecordBuilder {
public:
    using Record = R;
    struct Field_ {
        std::string name;
        std::function<void(R&, const nlohmann::json&, LoadContext&)> read;
        std::function<void(const R&, R&, CloneContext&)> copy;
        std::function<void(const R&, nlohmann::json&)> write;
    };

    template <class M, class Owner>
    void Field(std::string name, M Owner::*member) {
        static_assert(HasFieldCodec<M>, ZP_NO_CODEC_MESSAGE);
        fields.push_back({std::move(name),
                          [member](R& r, const nlohmann::json& j, LoadContext& ctx) {
                              FieldCodec<M>::Read(j, r.*member, ctx);
                          },
                          [member](const R& s, R& d, CloneContext& ctx) {
                              FieldCodec<M>::Copy(s.*member, d.*member, ctx);
                          },
                          [member](const R& r, nlohmann::json& j) { FieldCodec<M>::Write(r.*member, j); }});
    }

    std::vector<Field_> fields;
};

template <DeclaredRecord R>
const RecordBuilder<R>& RecordFieldsOf() {
    static const RecordBuilder<R> fields = [] {
        RecordBuilder<R> b;
        RecordDeclaration<R>::Describe(b);
        return b;
    }();
    return fields;
}

template <class R>
struct FieldCodec<R, std::enable_if_t<DeclaredRecord<R>>> {
    static void Read(const nlohmann::json& j, R& out, LoadContext& ctx) {
        if (!j.is_object()) {
            ctx.Error(std::string("expected an object for ") + RecordDeclaration<R>::name);
            return;
        }
        const auto& fields = RecordFieldsOf<R>().fields;
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            if (key.starts_with("//")) continue;
            LoadContext::Scope at(ctx, ".", key);
            auto f =
                std::find_if(fields.begin(), fields.end(), [&](auto& field) { return field.name == key; });
            if (f == fields.end())
                ctx.Warning(std::string(RecordDeclaration<R>::name) + " has no field " + key +
                            "; passed over");
            else
                f->read(out, it.value(), ctx);
        }
    }
    static void Copy(const R& src, R& dst, CloneContext& ctx) {
        if constexpr (std::is_copy_assignable_v<R>) dst = src;
        // Then field by field, so references inside a copied tree point into the copy.
        for (auto& f : RecordFieldsOf<R>().fields) f.copy(src, dst, ctx);
    }
    static void Write(const R& v, nlohmann::json& j) {
        j = nlohmann::json::object();
        for (auto& f : RecordFieldsOf<R>().fields) f.write(v, j[f.name]);
    }
};

// A record on its own, such as a settings file: returns the number of errors (each logged with its path).
template <DeclaredRecord R>
int ReadRecord(const nlohmann::json& j, R& out, std::string_view source) {
    LoadContext ctx{std::string(source)};
    try {
        FieldCodec<R>::Read(j, out, ctx);
        ctx.RunDeferred();
    } catch (const std::exception& e) {
        ctx.Error(std::string("malformed data: ") + e.what());
    }
    return ctx.errors();
}
template <DeclaredRecord R>
int ReadRecordText(std::string_view text, R& out, std::string_view source) {
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false, true);
    if (j.is_discarded()) {
        LoadContext ctx{std::string(source)};
        ctx.Error("not JSON");
        return ctx.errors();
    }
    return ReadRecord(j, out, source);
}
template <DeclaredRecord R>
nlohmann::json WriteRecord(const R& r) {
    nlohmann::json j;
    FieldCodec<R>::Write(r, j);
    return j;
}

// Bound calls: the data-bound part is read, copied with a template and written; code handlers stay with the
// object they were added to.
void ReadBoundCalls(const nlohmann::json& j, std::vector<BoundCall>& out, LoadContext& ctx,
                    const ArgType& payload);
void CopyBoundCalls(const std::vector<BoundCall>& src, std::vector<BoundCall>& dst, CloneContext& ctx);
void WriteBoundCalls(const std::vector<BoundCall>& calls, nlohmann::json& j);

template <class... Args>
struct FieldCodec<BoundEvent<Args...>> {
    static void Read(const nlohmann::json& j, BoundEvent<Args...>& out, LoadContext& ctx) {
        ReadBoundCalls(j, out.calls, ctx, BoundEvent<Args...>::PayloadType());
    }
    static void Copy(const BoundEvent<Args...>& src, BoundEvent<Args...>& dst, CloneContext& ctx) {
        CopyBoundCalls(src.calls, dst.calls, ctx);
    }
    static void Write(const BoundEvent<Args...>& v, nlohmann::json& j) { WriteBoundCalls(v.calls, j); }
};

namespace detail {
template <class A>
decltype(auto) ArgAs(const MethodArg& a) {
    using V = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<V, std::string> || std::is_same_v<V, std::string_view>)
        return V(a.text);
    else if constexpr (std::is_same_v<V, const char*>)
        return a.text.c_str();
    else if constexpr (std::is_same_v<V, bool>)
        return a.number != 0;
    else if constexpr (std::is_arithmetic_v<V> || std::is_enum_v<V>)
        return static_cast<V>(a.number);
    else if constexpr (std::is_pointer_v<V> && std::is_class_v<std::remove_pointer_t<V>>)
        return a.value && a.valueType == typeid(std::remove_cv_t<std::remove_pointer_t<V>>)
                   ? static_cast<V>(a.value)
                   : nullptr;
    else
        return *static_cast<V*>(a.value);
}
void ReportMissingValue(const Component& c, std::string_view method, const ArgType& param);
}  // namespace detail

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
        static_assert(HasFieldCodec<M>, ZP_NO_CODEC_MESSAGE);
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

    // Named operations: R() or R(Arg), Arg a bool, number, enumeration or text (which data can give), or
    // any other type that a caller hands over at run time (a pointer event, a texture).
    template <class Owner, class R>
    void Method(std::string name, R (Owner::*method)()) {
        info_.ownMethods.push_back(
            {std::move(name), [method](Component& c, const MethodArg&) { (static_cast<T&>(c).*method)(); },
             ArgType{}});
    }
    template <class Owner, class R, class Arg>
    void Method(std::string name, R (Owner::*method)(Arg)) {
        ArgType param = ArgTypeOf<Arg>();
        std::string methodName = name;
        info_.ownMethods.push_back({std::move(name),
                                    [method, param, methodName](Component& c, const MethodArg& a) {
                                        using V = std::remove_cvref_t<Arg>;
                                        if constexpr (!IsDataArg<V>() && !std::is_pointer_v<V>) {
                                            if (!a.value || a.valueType != typeid(V)) {
                                                detail::ReportMissingValue(c, methodName, param);
                                                return;
                                            }
                                        }
                                        (static_cast<T&>(c).*method)(detail::ArgAs<Arg>(a));
                                    },
                                    param});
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

#define ZP_COMPONENT(Type, Name)                                                      \
    static void ZP_CONCAT(zpDeclare, __LINE__)(::engine::TypeBuilder<Type> & type);   \
    [[maybe_unused]] static const bool ZP_CONCAT(zpRegistered, __LINE__) =            \
        ::engine::RegisterComponentType<Type>(Name, &ZP_CONCAT(zpDeclare, __LINE__)); \
    static void ZP_CONCAT(zpDeclare, __LINE__)([[maybe_unused]] ::engine::TypeBuilder<Type> & type)
