/*
 * Runs one human as a state machine. SetState does the work of entering a state, such as animation
 * triggers, sounds, timer resets and the bite callback, while UpdateGame does the work of staying
 * in it. A bite takes two stages: the attacker puts its victim into WAIT_INFECTED, and the hit
 * event of the attack animation later turns it to INFECTED. When the infection or attack timer
 * runs out, the human goes idle and asks through requestNextTarget for someone to chase, which
 * SetHumanTarget accepts or refuses. Some code writes state directly, and that skips the entry
 * work.
 */
#include "audio/SoundIDs.h"
#include "audio/SoundSystem.h"
#include "engine/animation/Animator.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "gameplay/AnimationCatchers.h"
#include "gameplay/CharacterModel.h"
#include "games/OutbreakBoard/Characters.h"

ZP_COMPONENT(OutbreakBoardGame::HumanAI, "OutbreakBoardGame.HumanAI") {
    using H = OutbreakBoardGame::HumanAI;
    type.Base<OutbreakBoardGame::Character>();
    type.Field("display", &H::display);
    type.Field("animatorController", &H::animatorController);
    type.Field("variantModels", &H::variantModels);
    type.Field("attackRadius", &H::attackRadius);
}

namespace OutbreakBoardGame {

using namespace engine;

void HumanAI::BeginGame() {
    Character::BeginGame();
    Initialize();
    state = STATE::IDLE;
    if (HumanAnimationCatcher* c = animEventCatcher.Get(); c && !subscribed_) {
        // The handler holds a Ref and checks it, so an event that fires after the human is gone
        // does nothing.
        hitToken_ = c->AttackHitEvent.Add([me = Ref<HumanAI>(this)] {
            if (HumanAI* h = me.Get()) h->OnAttackHitEvent();
        });
        subscribed_ = true;
    }
}

void HumanAI::EndGame() {
    Character::EndGame();
    if (subscribed_)
        if (HumanAnimationCatcher* c = animEventCatcher.Get()) c->AttackHitEvent.Remove(hitToken_);
    // Cleared even when the catcher is gone, so the next BeginGame subscribes again.
    subscribed_ = false;
}

void HumanAI::Initialize() {
    // Once: a second begin keeps the look it has.
    if (initialized_) return;
    // Set before the checks below, so a human without a look is warned about once and not tried
    // again.
    initialized_ = true;
    if (variantModels.empty() || !display) {
        Log::Warning("OutbreakBoard: human " + entity().name() + " has no look");
        return;
    }
    const int pick = Random::Range(0, static_cast<int>(variantModels.size()));
    Entity* templ = variantModels[static_cast<size_t>(pick)].Get();
    if (!templ) return;
    Entity* look = Entity::Instantiate(*templ, display.Get());
    look->transform().localPosition = templ->transform().localPosition;
    look->transform().localRotation = templ->transform().localRotation;
    look->transform().localScale = templ->transform().localScale;
    // These three stay null when no look was made, which is why their users check them first.
    animator = look->GetComponentInChildren<Animator>(true);
    if (animator && animatorController) animator->SetController(animatorController);
    animEventCatcher = look->GetComponentInChildren<HumanAnimationCatcher>(true);
    characterHandler = look->GetComponentInChildren<CharacterModel>(true);
}

void HumanAI::Move(Vector3 step) {
    // Long steps are not capped: a step of length 3 gives 3 * MAX_SPEED, while one of length 0.5
    // is raised to MAX_SPEED. A zero step also keeps the old facing.
    direction = step * MAX_SPEED;
    // A slow step is brought up to the slowest pace; no step stays none.
    const float length = glm::length(direction);
    if (length > 0 && length < MAX_SPEED) direction *= MAX_SPEED / length;
    if (length > 0) FaceLocal(transform().localPosition + direction);
}

void HumanAI::SetPanic(Vector3 away) {
    // The direction is set first and apart from the state, so a human already running turns to the
    // new direction without a second walk trigger.
    Move(away);
    SetState(STATE::RUN_AWAY);
}

// The radius itself is outside: at radius 1 a distance of exactly 1 is a miss. A human already
// bitten cannot be hit again.
bool HumanAI::CheckHit(Vector3 position, float radius) const {
    if (isInfected) return false;
    return glm::length(position - transform().position()) < radius;
}

void HumanAI::SetHumanTarget(HumanAI* t) {
    if (!t) return;
    // The mark reserves a human for one hunter. A target already taken or bitten is refused, and
    // the state stays as it was until another is offered.
    if (t->IsInfected() || t->IsMarked()) {
        RequestNewTarget();
        return;
    }
    humanTarget = t;
    t->isMarked = true;
    SetState(STATE::CHASE_HUMAN);
}

void HumanAI::RequestNewTarget() {
    if (requestNextTarget) requestNextTarget(this);
}

void HumanAI::TriggerFlock(Zombie* t) {
    flockTarget = t;
    state = STATE::IN_FLOCKED;
}

void HumanAI::OnAttackHitEvent() {
    if (HumanAI* t = humanTarget.Get()) t->SetState(STATE::INFECTED);
    // Cleared so that a repeated event from the same attack finds no victim.
    humanTarget = nullptr;
}

void HumanAI::SetState(STATE s) {
    if (s == state) return;
    state = s;
    Animator* a = animator.Get();
    switch (s) {
        case STATE::RUN_AWAY:
        case STATE::CHASE_HUMAN:
            if (a) a->SetTrigger("walk");
            break;
        case STATE::WAIT_INFECTED: {
            if (a) a->SetTrigger("idle");
            // The human counts as bitten from here, before it turns, and before the callback runs,
            // so whoever is told already sees it as infected.
            isInfected = true;
            if (SoundSystem* sound = SoundSystem::Instance())
                sound->PlayRandomSFX(SoundIDs::SFX_HUMAN_PAIN_1, SoundIDs::SFX_HUMAN_PAIN_3);
            // Told once: cleared before the group hears of it.
            auto bitten = std::move(gotBittenByZombie);
            // A move does not promise an empty source, so the member is set to null by hand.
            gotBittenByZombie = nullptr;
            if (bitten) bitten(this);
            break;
        }
        case STATE::INFECTED:
            if (a) a->SetTrigger("infect");
            if (CharacterModel* m = characterHandler.Get()) m->SwitchToZombie();
            // INFECTED and ATTACKING share this one ticker, so each must restart it on entry.
            ticker = 0;
            break;
        case STATE::ATTACKING:
            if (a) a->SetTrigger("attack");
            ticker = 0;
            break;
        default:
            break;
    }
}

void HumanAI::UpdateGame(float dt) {
    Character::UpdateGame(dt);
    // Timers count until they are past their length (a tick landing exactly on it still goes on).
    auto timer = [&](float length) {
        // True only on the tick that crosses the length. With length 1 and dt 0.25, the fourth
        // tick lands on 1 and goes on, and the fifth reaches 1.25 and returns true.
        if (ticker > length) return false;
        ticker += dt;
        return ticker > length;
    };
    switch (state) {
        case STATE::RUN_AWAY: {
            const Vector3 next = NextPosition(direction);
            if (next != transform().localPosition) transform().localPosition = next;
            break;
        }
        case STATE::CHASE_HUMAN: {
            HumanAI* t = humanTarget.Get();
            if (!t) {
                // Idle comes before the request, because the request may lead straight to
                // SetHumanTarget. In the other order this line would overwrite the new chase.
                state = STATE::IDLE;
                RequestNewTarget();
                break;
            }
            const Vector3 me = transform().position(), them = t->transform().position();
            const float d = glm::length(them - me);
            if (d <= attackRadius) {
                // The victim is stopped first: UpdateGame has no case for WAIT_INFECTED, so it
                // stands still until the hit event.
                t->SetState(STATE::WAIT_INFECTED);
                transform().LookAt({them.x, me.y, them.z});
                SetState(STATE::ATTACKING);
                break;
            }
            Vector3 toward = them - me;
            // Height counts for the reach above but not for the steering. An offset of {3, 5, 4}
            // flattens to length 5 and gives {0.6, 0, 0.8} * MAX_SPEED.
            toward.y = 0;
            const float flat = glm::length(toward);
            direction = flat > 0 ? toward / flat * MAX_SPEED : Vector3{0, 0, 0};
            const Vector3 next = NextPosition(direction);
            if (next != transform().localPosition) {
                FaceLocal(next);
                transform().localPosition = next;
            }
            break;
        }
        case STATE::INFECTED:
            if (timer(INFECTED_TIMER)) {
                state = STATE::IDLE;
                RequestNewTarget();
            }
            break;
        case STATE::ATTACKING:
            // The hit event has to come before this runs out, since a new target replaces
            // humanTarget and a late event would turn that one instead.
            if (timer(ATTACK_TIMER)) {
                state = STATE::IDLE;
                RequestNewTarget();
            }
            break;
        default:
            break;
    }
}

}  // namespace OutbreakBoardGame
