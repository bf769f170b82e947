/*
 * Registers the relays' methods by name, so that a call by name reaches the method that raises the
 * matching list. A name changed here no longer matches the clips that use it.
 */
#include "gameplay/AnimationCatchers.h"

#include "engine/core/Fields.h"

ZP_COMPONENT(HumanAnimationCatcher, "Gameplay.HumanAnimationCatcher") {
    type.Method("OnInfectedStandUpEvent", &HumanAnimationCatcher::OnInfectedStandUpEvent);
    type.Method("OnSpittingEvent", &HumanAnimationCatcher::OnSpittingEvent);
    type.Method("OnAttackHitEvent", &HumanAnimationCatcher::OnAttackHitEvent);
    // Does nothing when called, but registering it lets the name be found.
    type.Method("OnDeadEndEvent", &HumanAnimationCatcher::OnDeadEndEvent);
}

ZP_COMPONENT(SoliderAnimationCatcher, "Gameplay.SoliderAnimationCatcher") {
    type.Method("OnDeadEndEvent", &SoliderAnimationCatcher::OnDeadEndEvent);
}

ZP_COMPONENT(ZombieAnimationCatcher, "Gameplay.ZombieAnimationCatcher") {
    type.Method("OnAttackHitEvent", &ZombieAnimationCatcher::OnAttackHitEvent);
    type.Method("OnSpittingEvent", &ZombieAnimationCatcher::OnSpittingEvent);
    type.Method("OnDeadEndEvent", &ZombieAnimationCatcher::OnDeadEndEvent);
}
