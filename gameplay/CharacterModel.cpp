/*
 * Swaps a character's body to its zombie materials and hides its shadow, called from code or by
 * name from data. Awake settles which renderer, materials and shadow entity these operations act
 * on.
 */
#include "gameplay/CharacterModel.h"

#include "engine/animation/CharacterLook.h"
#include "engine/core/Fields.h"
#include "engine/render/AssetFields.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

ZP_COMPONENT(CharacterModel, "Gameplay.CharacterModel") {
    type.Field("meshRenderer", &CharacterModel::meshRenderer);
    type.Field("zombieMaterials", &CharacterModel::zombieMaterials);
    type.Field("shadowObj", &CharacterModel::shadowObj);
    type.Field("isZombie", &CharacterModel::isZombie);
    type.Method("SwitchToZombie", &CharacterModel::SwitchToZombie);
    type.Method("TurnOffShadow", &CharacterModel::TurnOffShadow);
}

void CharacterModel::Awake() {
    // One filled field is enough to keep all three as given: with only shadowObj set, nothing is
    // taken from the CharacterLook.
    if (meshRenderer || !zombieMaterials.empty() || shadowObj) return;
    if (auto* look = GetComponent<engine::CharacterLook>()) {
        meshRenderer = look->meshRenderer;
        zombieMaterials = look->zombieMaterials;
        shadowObj = look->shadowObj;
    }
}

void CharacterModel::SwitchToZombie() {
    if (isZombie) return;
    // Set before the renderer is looked up, so a call that finds no renderer still counts as the
    // one switch.
    isZombie = true;
    if (engine::Renderer* r = meshRenderer.Get()) r->SetSharedMaterials(zombieMaterials);
}

void CharacterModel::TurnOffShadow() {
    if (engine::Entity* shadow = shadowObj.Get()) shadow->SetActive(false);
}
