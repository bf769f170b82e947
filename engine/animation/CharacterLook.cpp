/*
 * Swaps a body renderer's material list between its normal set and the zombie set, and shows or
 * hides a shadow entity. SetZombie saves the current list on the way in and puts it back on the
 * way out. Its early return on an unchanged state keeps a repeated call from saving the zombie set
 * as the normal one.
 */
#include "engine/animation/CharacterLook.h"

#include "engine/core/Entity.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/render/AssetFields.h"
#include "engine/render/Renderer.h"

namespace engine {

ZP_COMPONENT(CharacterLook, "CharacterLook") {
    type.Field("meshRenderer", &CharacterLook::meshRenderer);
    type.Field("zombieMaterials", &CharacterLook::zombieMaterials);
    type.Field("shadowObj", &CharacterLook::shadowObj);
    type.Field("isZombie", &CharacterLook::isZombie);
    type.Method("SwitchToZombie", &CharacterLook::SwitchToZombie);
    type.Method("TurnOffShadow", &CharacterLook::TurnOffShadow);
    type.Method("SetZombie", &CharacterLook::SetZombie);
    type.Method("SetShadow", &CharacterLook::SetShadow);
}

void CharacterLook::SetZombie(bool zombie) {
    if (zombie == isZombie) return;
    Renderer* body = meshRenderer.Get();
    if (!body) {
        Log::Warning("CharacterLook on " + entity().name() + ": no body renderer to change");
        // Recorded even without a body, so the same request does not warn again.
        isZombie = zombie;
        return;
    }
    if (zombie) {
        if (zombieMaterials.empty()) {
            Log::Warning("CharacterLook on " + entity().name() + ": no zombie materials; the look stays");
        } else {
            normalMaterials_ = body->sharedMaterials;
            body->sharedMaterials = zombieMaterials;  // assigned in place: no new list each swap
        }
    } else if (!normalMaterials_.empty()) {
        body->sharedMaterials = normalMaterials_;
    }
    isZombie = zombie;
}

void CharacterLook::SetShadow(bool visible) {
    // Without a shadow entity this does nothing.
    if (Entity* s = shadowObj.Get()) s->SetActive(visible);
}

}  // namespace engine
