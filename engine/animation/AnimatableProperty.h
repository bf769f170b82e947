#pragma once
// The component values animation clips may drive besides transforms: each is named by the component's
// registered type and a property name ("CanvasGroup" "alpha", "Image" "fillAmount", "Graphic" "color"), has a
// kind (a number, a colour or an on/off value) and plain get/set functions, so sampling a clip every frame
// goes through no lookup and no allocation. A derived type animates its bases' properties ("Text" "color").
//
//   AnimatableProperties::Add<&CanvasGroup::alpha>("CanvasGroup", "alpha");
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Entity;
struct TypeInfo;

enum class PropertyKind { Float, Color, Bool };

struct AnimatableProperty {
    std::string type;  // registered component type name
    std::string name;
    PropertyKind kind = PropertyKind::Float;
    // Values travel as four floats: a number in x, a colour in x..w, on/off as 1 or 0 in x.
    Vector4 (*get)(const Component&) = nullptr;
    void (*set)(Component&, const Vector4&) = nullptr;
};

namespace detail {
template <class T>
struct MemberOf;
template <class C, class V>
struct MemberOf<V C::*> {
    using Class = C;
    using Value = V;
};
}  // namespace detail

class AnimatableProperties {
public:
    // A float, Color or bool field of a component.
    template <auto Member>
    static void Add(std::string_view type, std::string_view name) {
        using M = detail::MemberOf<decltype(Member)>;
        using C = typename M::Class;
        using V = typename M::Value;
        AnimatableProperty p;
        p.type = std::string(type);
        p.name = std::string(name);
        if constexpr (std::is_same_v<V, float>) {
            p.kind = PropertyKind::Float;
            p.get = [](const Component& c) { return Vector4{static_cast<const C&>(c).*Member, 0, 0, 0}; };
            p.set = [](Component& c, const Vector4& v) { static_cast<C&>(c).*Member = v.x; };
        } else if constexpr (std::is_same_v<V, bool>) {
            p.kind = PropertyKind::Bool;
            p.get = [](const Component& c) {
                return Vector4{(static_cast<const C&>(c).*Member) ? 1 : 0, 0, 0, 0};
            };
            p.set = [](Component& c, const Vector4& v) { static_cast<C&>(c).*Member = v.x >= 0.5f; };
        } else {
            static_assert(std::is_same_v<V, Color>, "animatable fields are float, bool or Color");
            p.kind = PropertyKind::Color;
            p.get = [](const Component& c) {
                const Color& k = static_cast<const C&>(c).*Member;
                return Vector4{k.r, k.g, k.b, k.a};
            };
            p.set = [](Component& c, const Vector4& v) {
                static_cast<C&>(c).*Member = Color{v.x, v.y, v.z, v.w};
            };
        }
        Add(std::move(p));
    }
    static void Add(AnimatableProperty property);

    // The property of the type or of one of its bases; null when there is none.
    static const AnimatableProperty* Find(std::string_view type, std::string_view name);
    // The first component of the entity of that registered type (or of a type derived from it), or null.
    static Component* FindComponent(const Entity& entity, std::string_view type);
    // Names a type offers (its own and its bases'), for error lines.
    static std::string NamesOf(std::string_view type);
};

}  // namespace engine
