/*
 * Moves and turns a displayed entity each frame by what its MovingObject and TurningObject return,
 * and recolours a sight fan as a watched entity comes into view or leaves it. CharacterMover
 * applies the position before the rotation and tells the animator only about changes between
 * walking and standing. SightTint polls its FieldOfView and touches the material when the answer
 * flips, after one first tint at Start.
 */
#include "gameplay/CharacterMover.h"

#include <glm/geometric.hpp>

#include "engine/animation/Animator.h"
#include "engine/core/Fields.h"
#include "engine/core/Time.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "gameplay/FieldOfView.h"
#include "gameplay/MovingObject.h"
#include "gameplay/TurningObject.h"

using engine::Vector3;

ZP_COMPONENT(CharacterMover, "Gameplay.CharacterMover") {
    type.Field("display", &CharacterMover::display);
    type.Field("mover", &CharacterMover::mover);
    type.Field("turner", &CharacterMover::turner);
    type.Field("animator", &CharacterMover::animator);
    type.Field("walkTrigger", &CharacterMover::walkTrigger);
    type.Field("idleTrigger", &CharacterMover::idleTrigger);
}

ZP_COMPONENT(SightTint, "Gameplay.SightTint") {
    type.Field("sight", &SightTint::sight);
    type.Field("watched", &SightTint::watched);
    type.Field("calmColor", &SightTint::calmColor);
    type.Field("alertColor", &SightTint::alertColor);
}

void CharacterMover::Start() {
    if (!display) display = &entity();
    if (TurningObject* t = turner.Get()) t->SetupNextRotation(display->transform().rotation());
}

void CharacterMover::Update() {
    engine::Entity* shown = display.Get();
    if (!shown) return;
    const float dt = engine::Time::deltaTime;
    engine::Transform& tr = shown->transform();
    if (MovingObject* m = mover.Get()) {
        Vector3 here = tr.position();
        Vector3 next = m->GetPosition(dt, here);
        if (next == here) {
            SetWalking(false);
        } else {
            Vector3 step = next - here;
            // Height is dropped so the display stays upright on a slope; a purely vertical step
            // then has no length, and normalizing it would divide by zero.
            step.y = 0;
            if (glm::length(step) > 1e-6f) tr.SetForward(glm::normalize(step));
            tr.SetPosition(next);
            SetWalking(true);
        }
    }
    // Read after the move, so the turner starts from the facing the walk has just set and has the
    // last word on it.
    if (TurningObject* t = turner.Get()) {
        engine::Quaternion now = tr.rotation();
        engine::Quaternion next = t->GetRotation(dt, now);
        if (next != now) tr.SetRotation(next);
    }
}

void CharacterMover::SetWalking(bool walking) {
    // isWalking begins as false, so without started_ a character that begins by standing would not
    // get its idle trigger.
    if (started_ && walking == isWalking) return;
    started_ = true;
    isWalking = walking;
    if (engine::Animator* a = animator.Get()) a->SetTrigger(walking ? walkTrigger : idleTrigger);
}

void SightTint::Start() {
    // Update recolours only on a change, so without this the fan would keep its material's own
    // colour until the first sighting.
    Apply();
}

void SightTint::Update() {
    FieldOfView* fov = sight.Get();
    engine::Entity* target = watched.Get();
    // A missing watched entity counts as not seen, so the fan goes back to calm when its target is
    // gone.
    bool seeing = fov && target && fov->IsVisible(target->transform().position());
    if (seeing == isSeeing) return;
    isSeeing = seeing;
    Apply();
}

void SightTint::Apply() {
    FieldOfView* fov = sight.Get();
    engine::MeshRenderer* r = fov ? fov->meshRenderer.Get() : nullptr;
    if (!r) return;
    if (auto m = r->material()) m->SetColor("_Color", isSeeing ? alertColor : calmColor);
}
