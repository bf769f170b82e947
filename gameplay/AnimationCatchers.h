#pragma once
// Relays for the named events of a character's animation clips: the Animator calls the On... operation of
// the same name on its entity, and the relay raises the matching list. A mini-game's character adds its
// handler when its game begins. Put the relay next to the character's Animator.
#include "engine/core/Component.h"
#include "engine/core/Event.h"

class HumanAnimationCatcher : public engine::Component {
public:
    engine::Event<> InfectedStandUpEvent;  // an infected human has stood up
    engine::Event<> SpittingEvent;         // the spit leaves the mouth
    engine::Event<> AttackHitEvent;        // the bite lands

    void OnInfectedStandUpEvent() { InfectedStandUpEvent.Raise(); }
    void OnSpittingEvent() { SpittingEvent.Raise(); }
    void OnAttackHitEvent() { AttackHitEvent.Raise(); }
    // A human's death clip carries the event too; no human code waits for it.
    void OnDeadEndEvent() {}
};

class SoliderAnimationCatcher : public engine::Component {
public:
    engine::Event<> DeadEndEvent;  // the death animation has ended

    void OnDeadEndEvent() { DeadEndEvent.Raise(); }
};

class ZombieAnimationCatcher : public engine::Component {
public:
    engine::Event<> AttackHitEvent;
    engine::Event<> SpittingEvent;
    engine::Event<> DeadEndEvent;

    void OnAttackHitEvent() { AttackHitEvent.Raise(); }
    void OnSpittingEvent() { SpittingEvent.Raise(); }
    void OnDeadEndEvent() { DeadEndEvent.Raise(); }
};
