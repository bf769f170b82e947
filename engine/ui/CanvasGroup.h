#pragma once
// Fades and gates a whole widget subtree: alpha multiplies every graphic below, interactable=false makes the
// buttons below ignore clicks (they still catch the pointer), blocksRaycasts=false lets the pointer pass
// through to whatever lies under them. Groups nest, multiplying, unless ignoreParentGroups cuts the chain.
#include "engine/core/Component.h"

namespace engine {

class Entity;

class CanvasGroup final : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    struct State {
        float alpha = 1;
        bool interactable = true;
        bool blocksRaycasts = true;
        State Under(const State& own) const {
            return {alpha * own.alpha, interactable && own.interactable,
                    blocksRaycasts && own.blocksRaycasts};
        }
    };
    // The combined effect of the enabled groups on the entity and its ancestors.
    static State Evaluate(const Entity& entity);
    // One step down the tree: the parent's state combined with the groups of this entity.
    static State Combine(const State& parent, const Entity& entity);
    // The enabled groups of one entity (and whether one of them cuts the chain above).
    static State Own(const Entity& entity, bool& ignoreParents);
    // Adds one group to a state being gathered for its entity.
    static void Gather(State& own, bool& ignoreParents, const CanvasGroup& group);
};

}  // namespace engine
