/*
 * Keeps one process-wide list of component values that clips can drive, and looks them up by type
 * and property name. The list fills itself with the built-in entries on first use, through the
 * same Add that other code calls. Lookups climb from the named type to its bases with BaseOf, so
 * an entry registered for a base serves its derived types. Adding a known pair again rewrites its
 * entry in place, so pointers from Find then see the new accessors.
 */
#include "engine/animation/AnimatableProperty.h"

#include <deque>

#include "engine/core/Entity.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/SpriteRenderer.h"

namespace engine {
namespace {

void AddBuiltins();

std::deque<AnimatableProperty>& registry() {  // a deque: entries never move, Find hands out pointers
    static std::deque<AnimatableProperty> list;
    static bool filled = false;
    if (!filled) {
        filled = true;  // before adding: Add comes back here
        AddBuiltins();
    }
    return list;
}

// The values views, widgets and signs animate: fades, colours, fills.
void AddBuiltins() {
    AnimatableProperties::Add<&CanvasGroup::alpha>("CanvasGroup", "alpha");
    AnimatableProperties::Add<&CanvasGroup::interactable>("CanvasGroup", "interactable");
    AnimatableProperties::Add<&CanvasGroup::blocksRaycasts>("CanvasGroup", "blocksRaycasts");
    AnimatableProperties::Add<&Graphic::color>("Graphic", "color");
    // Alpha is one channel of the colour, not a field with its own member pointer, so hand-written
    // accessors change it and leave red, green and blue alone.
    AnimatableProperties::Add(
        {"Graphic", "alpha", PropertyKind::Float,
         [](const Component& c) {
             return Vector4{static_cast<const Graphic&>(c).color.a, 0, 0, 0};
         },
         [](Component& c, const Vector4& v) { static_cast<Graphic&>(c).color.a = v.x; }});
    AnimatableProperties::Add<&Image::fillAmount>("Image", "fillAmount");
    AnimatableProperties::Add<&SpriteRenderer::color>("SpriteRenderer", "color");
    AnimatableProperties::Add(
        {"SpriteRenderer", "alpha", PropertyKind::Float,
         [](const Component& c) {
             return Vector4{static_cast<const SpriteRenderer&>(c).color.a, 0, 0, 0};
         },
         [](Component& c, const Vector4& v) { static_cast<SpriteRenderer&>(c).color.a = v.x; }});
    AnimatableProperties::Add<&SpriteRenderer::fillAmount>("SpriteRenderer", "fillAmount");
}

// A base of typeid(void) marks the top of the chain; null comes back there, which ends the
// callers' climbing loops.
const TypeInfo* BaseOf(const TypeInfo* t) {
    return t && t->base != typeid(void) ? TypeRegistry::Find(t->base) : nullptr;
}

}  // namespace

void AnimatableProperties::Add(AnimatableProperty property) {
    auto& list = registry();
    for (auto& p : list)
        if (p.type == property.type && p.name == property.name) {
            p = std::move(property);
            return;
        }
    list.push_back(std::move(property));
}

const AnimatableProperty* AnimatableProperties::Find(std::string_view type, std::string_view name) {
    const TypeInfo* t = TypeRegistry::Find(type);
    if (!t) return nullptr;
    // The type's own entries are tried before its bases', so a derived type can replace an
    // inherited property by registering the same name.
    for (; t; t = BaseOf(t))
        for (const auto& p : registry())
            if (p.type == t->name && p.name == name) return &p;
    return nullptr;
}

std::string AnimatableProperties::NamesOf(std::string_view type) {
    std::string out;
    for (const TypeInfo* t = TypeRegistry::Find(type); t; t = BaseOf(t))
        for (const auto& p : registry())
            if (p.type == t->name) out += (out.empty() ? "" : ", ") + p.name;
    return out.empty() ? "none" : out;
}

Component* AnimatableProperties::FindComponent(const Entity& entity, std::string_view type) {
    const TypeInfo* wanted = TypeRegistry::Find(type);
    if (!wanted) return nullptr;
    for (const auto& c : entity.components()) {
        // A destroyed component can still be in the list, so it is passed over for a live one.
        if (c->isDestroyed()) continue;
        for (const TypeInfo* t = c->GetTypeInfo(); t; t = BaseOf(t))
            if (t == wanted) return c.get();
    }
    return nullptr;
}

}  // namespace engine
