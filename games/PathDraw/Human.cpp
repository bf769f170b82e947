/*
 * Gives a human a random look, then carries it from bite to follower. Infect stores the biter and
 * enters INFECTING, which switches the model and reports to Game::HitTarget, where the leader,
 * start index and rank are filled in. The stand-up event of the look's animation relay moves it to
 * FOLLOWING, and from then on UpdateGame turns game time into fixed steps of Follow along the
 * leader's Path.
 */
#include "games/PathDraw/Human.h"

#include "audio/SoundIDs.h"
#include "audio/SoundSystem.h"
#include "engine/animation/Animator.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "gameplay/AnimationCatchers.h"
#include "gameplay/CharacterModel.h"
#include "games/PathDraw/Character.h"

ZP_COMPONENT(PathDrawGame::Human, "PathDrawGame.Human") {
    using H = PathDrawGame::Human;
    type.Base<PathDrawGame::GameItem>();
    type.Field("display", &H::display);
    type.Field("animatorController", &H::animatorController);
    type.Field("variantModels", &H::variantModels);
    type.Method("OnInfectedStandUpEvent", &H::OnInfectedStandUpEvent);
}

namespace PathDrawGame {

using namespace engine;

void Human::BeginGame() {
    GameItem::BeginGame();
    Initialize();
    isInfected = false;
    // The relay exists once Initialize has built the look, so subscribing comes after it. The flag
    // keeps a second begin without an end from adding a second handler.
    if (!subscribed_)
        if (auto* relay = animEventCatcher.Get()) {
            standUpToken_ = relay->InfectedStandUpEvent.Add([me = Ref<Human>(this)] {
                if (Human* h = me.Get()) h->OnInfectedStandUpEvent();
            });
            subscribed_ = true;
        }
}

void Human::EndGame() {
    GameItem::EndGame();
    if (subscribed_) {
        if (auto* relay = animEventCatcher.Get()) relay->InfectedStandUpEvent.Remove(standUpToken_);
        // Clearing the flag lets the next BeginGame subscribe again with a new token.
        subscribed_ = false;
    }
    if (!isInfected) Trigger("win");
}

void Human::Initialize() {
    // Once: a second begin keeps the look it has.
    if (initialized_) return;
    // Set before the checks, so a human without a look is warned about once and not tried again.
    initialized_ = true;
    if (variantModels.empty() || !display) {
        Log::Warning("PathDraw: human " + entity().name() + " has no look");
        return;
    }
    Entity* templ =
        variantModels[static_cast<size_t>(Random::Range(0, static_cast<int>(variantModels.size())))].Get();
    if (!templ) return;
    Entity* look = Entity::Instantiate(*templ, display.Get());
    // The copy takes over the template's local placement, so it sits under display as the template
    // sits under its own parent.
    look->transform().localPosition = templ->transform().localPosition;
    look->transform().localRotation = templ->transform().localRotation;
    look->transform().localScale = templ->transform().localScale;
    animator = look->GetComponentInChildren<Animator>(true);
    if (animator && animatorController) animator->SetController(animatorController);
    animEventCatcher = look->GetComponentInChildren<HumanAnimationCatcher>(true);
    characterHandler = look->GetComponentInChildren<CharacterModel>(true);
}

void Human::Trigger(const char* name) {
    if (Animator* a = animator.Get()) a->SetTrigger(name);
}

void Human::Infect(Character* biter) {
    // Must be stored before SetState, which passes it on to HitTarget at once.
    biter_ = biter;
    SetState(STATE::INFECTING);
}

void Human::SetState(STATE s) {
    // Entering the same state again does nothing, so a repeated bite while INFECTING is not
    // counted twice.
    if (s == state) return;
    state = s;
    if (s != STATE::INFECTING) return;
    isInfected = true;
    if (SoundSystem* sound = SoundSystem::Instance())
        sound->PlayRandomSFX(SoundIDs::SFX_HUMAN_PAIN_1, SoundIDs::SFX_HUMAN_PAIN_3);
    Trigger("infect");
    if (auto* model = characterHandler.Get()) model->SwitchToZombie();
    if (Game* g = game.Get()) g->HitTarget(this, biter_.Get());
}

void Human::OnInfectedStandUpEvent() {
    if (state != STATE::FOLLOWING) SetState(STATE::FOLLOWING);
    // Starts the step count at zero, so no fraction of a step left from earlier shifts the walk.
    ticks_.Reset();
}

void Human::UpdateGame(float dt) {
    if (state != STATE::FOLLOWING) return;
    for (int n = ticks_.Advance(dt); n > 0; --n) Follow();
}

void Human::Follow() {
    Character* leader = zombie.Get();
    if (!leader) return;
    // The human may use points below the leader's index less 20 per rank. Bitten at index 50 with
    // rank 1, it waits until the leader reaches 71, since 50 >= 70 - 20 still holds.
    if (pointerIndex >= leader->PointIndex() - infectedIndex * DISTANCE) {
        // Waiting for the leader (biting, finished or dead): stand rather than walk on the spot.
        if (isWalking) {
            isWalking = false;
            Trigger("zombieIdle");
        }
        return;
    }
    if (pointerIndex < 0 || pointerIndex >= static_cast<int>(leader->Path.size())) return;
    const Vector3 point = leader->Path[static_cast<size_t>(pointerIndex)];
    // The index moves on even when the point equals the current position, so a repeated point
    // costs one step and cannot hold the human forever.
    ++pointerIndex;
    const Vector3 at = transform().position();
    if (point != at) {
        if (!isWalking) {
            isWalking = true;
            Trigger("zombieWalk");
        }
        transform().SetPosition(point);
        // Faces the point after this one; at the end of the path the last facing stays.
        if (pointerIndex < static_cast<int>(leader->Path.size())) {
            const Vector3 next = leader->Path[static_cast<size_t>(pointerIndex)];
            if (next.x != point.x || next.z != point.z) transform().LookAt({next.x, point.y, next.z});
        }
    } else if (isWalking) {
        isWalking = false;
        Trigger("zombieIdle");
    }
}

}  // namespace PathDrawGame
