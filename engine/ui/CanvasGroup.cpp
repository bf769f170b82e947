#include "engine/ui/CanvasGroup.h"

#include <vector>

#include "engine/core/Entity.h"
#include "engine/core/Fields.h"

namespace engine {

ZP_COMPONENT(CanvasGroup, "CanvasGroup") {
    type.Field("alpha", &CanvasGroup::alpha);
    type.Field("interactable", &CanvasGroup::interactable);
    type.Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    type.Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

CanvasGroup::State CanvasGroup::Combine(const State& parent, const Entity& entity) {
    State s = parent;
    for (const CanvasGroup* g : entity.GetComponents<CanvasGroup>()) {
        if (!g->enabled()) continue;
        if (g->ignoreParentGroups) s = State{};
        s.alpha *= g->alpha;
        s.interactable = s.interactable && g->interactable;
        s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts;
    }
    return s;
}

CanvasGroup::State CanvasGroup::Evaluate(const Entity& entity) {
    std::vector<const Entity*> chain;
    for (const Entity* e = &entity; e; e = e->parent()) chain.push_back(e);
    State s;
    for (size_t i = chain.size(); i-- > 0;) s = Combine(s, *chain[i]);
    return s;
}

}  // namespace engine
