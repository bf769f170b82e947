/*
 * Folds the groups on an entity and its ancestors into one alpha and two flags. Own gathers the
 * groups of a single entity; Evaluate repeats that while climbing to the root, and Combine applies
 * it once to a parent's state the caller already has. Folding starts from alpha 1 and true flags,
 * which change nothing.
 */
#include "engine/ui/CanvasGroup.h"

#include <typeinfo>

#include "engine/core/Entity.h"
#include "engine/core/Fields.h"

namespace engine {

ZP_COMPONENT(CanvasGroup, "CanvasGroup") {
    type.Field("alpha", &CanvasGroup::alpha);
    type.Field("interactable", &CanvasGroup::interactable);
    type.Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    type.Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

void CanvasGroup::Gather(State& own, bool& ignoreParents, const CanvasGroup& g) {
    // A disabled group adds nothing, and its ignoreParentGroups does not cut the chain either.
    if (!g.enabled()) return;
    own = own.Under({g.alpha, g.interactable, g.blocksRaycasts});
    ignoreParents = ignoreParents || g.ignoreParentGroups;
}

CanvasGroup::State CanvasGroup::Own(const Entity& entity, bool& ignoreParents) {
    State own;
    ignoreParents = false;
    // Exact type checks without collecting: buttons ask this every frame.
    for (const auto& c : entity.components())
        if (!c->isDestroyed() && typeid(*c) == typeid(CanvasGroup))
            Gather(own, ignoreParents, static_cast<const CanvasGroup&>(*c));
    return own;
}

CanvasGroup::State CanvasGroup::Combine(const State& parent, const Entity& entity) {
    bool ignore = false;
    State own = Own(entity, ignore);
    return ignore ? own : parent.Under(own);
}

CanvasGroup::State CanvasGroup::Evaluate(const Entity& entity) {
    // Alpha multiplies and the flags are ands, so the chain can be gathered bottom-up.
    State s;
    for (const Entity* e = &entity; e; e = e->parent()) {
        bool ignore = false;
        s = s.Under(Own(*e, ignore));
        // Tested after this entity's groups are folded in, so they still count: alpha 0.5 here
        // under a parent's 0.5 gives 0.5 with the cut, 0.25 without.
        if (ignore) break;
    }
    return s;
}

}  // namespace engine
