/*
 * Gives a human its look and runs its patrol until it is bitten. BeginGame calls Initialize, which
 * copies a random entry of variantModels under display and takes the animator and model handler
 * from the copy. UpdateGame leaves movement to Patrol, which calls back SetState for walking and
 * standing; DEAD ends the patrol and turns the model into a zombie.
 */
#include "games/LatchPuzzle/Human.h"

#include "audio/SoundIDs.h"
#include "audio/SoundSystem.h"
#include "engine/animation/Animator.h"
#include "engine/core/Entity.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/AssetFields.h"
#include "gameplay/AnimationCatchers.h"
#include "gameplay/CharacterModel.h"
#include "games/LatchPuzzle/Patrol.h"

ZP_COMPONENT(LatchPuzzleGame::Human, "LatchPuzzleGame.Human") {
    using H = LatchPuzzleGame::Human;
    type.Base<LatchPuzzleGame::GameItem>();
    type.Field("Path", &H::Path);
    type.Field("display", &H::display);
    type.Field("animatorController", &H::animatorController);
    type.Field("variantModels", &H::variantModels);
}

namespace LatchPuzzleGame {

using namespace engine;

void Human::BeginGame() {
    GameItem::BeginGame();
    Initialize();
}

void Human::Initialize() {
    // Once: a second begin keeps the look the human has.
    if (initialized_) return;
    // Set before the checks, so a human with bad data logs its error once and is not tried again.
    initialized_ = true;
    if (variantModels.empty() || !display) {
        Log::Error("LatchPuzzle: human " + entity().name() + " has no variantModels or no display");
        return;
    }
    Entity* templ =
        variantModels[static_cast<size_t>(Random::Range(0, static_cast<int>(variantModels.size())))].Get();
    if (!templ) {
        Log::Error("LatchPuzzle: human " + entity().name() + " names a missing model");
        return;
    }
    Entity* look = Entity::Instantiate(*templ, display.Get());
    // The copy takes the template's local pose, so it sits under display as the template sits
    // under its own parent.
    look->transform().localPosition = templ->transform().localPosition;
    look->transform().localRotation = templ->transform().localRotation;
    look->transform().localScale = templ->transform().localScale;
    look->SetActive(true);
    // After an early return above, animator and characterHandler stay null; SetState checks both
    // before use.
    animator = look->GetComponentInChildren<Animator>(true);
    if (animator && animatorController) animator->SetController(animatorController);
    catcher = look->GetComponentInChildren<HumanAnimationCatcher>(true);
    characterHandler = look->GetComponentInChildren<CharacterModel>(true);
    if (CharacterModel* model = characterHandler.Get()) model->TurnOffShadow();
}

void Human::UpdateGame(float dt) {
    Patrol(*this, dt);
}

void Human::SetState(STATE s) {
    if (s == state) return;
    state = s;
    Animator* a = animator.Get();
    if (PlayMovementState(a, s)) return;
    switch (s) {
        case STATE::DEAD:
            if (SoundSystem* sound = SoundSystem::Instance())
                sound->PlayRandomSFX(SoundIDs::SFX_HUMAN_PAIN_1, SoundIDs::SFX_HUMAN_PAIN_3);
            // Patrol returns at once while this is false, so the bitten human stays where it is
            // and is not set walking again.
            shouldWalking = false;
            if (a) a->SetTrigger("infect");
            if (CharacterModel* model = characterHandler.Get()) model->SwitchToZombie();
            break;
        default:
            break;
    }
}

}  // namespace LatchPuzzleGame
