#pragma once
// The switchable looks of a character model: its normal materials, the zombie set that replaces them when the
// character turns, and the entity that draws its shadow.
#include <memory>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

class Entity;
class Material;
class Renderer;

class CharacterLook : public Component {
public:
    Ref<Renderer> meshRenderer;                              // the body (a SkinnedMeshRenderer)
    std::vector<std::shared_ptr<Material>> zombieMaterials;  // one per material slot of the body
    Ref<Entity> shadowObj;
    bool isZombie = false;

    // Turning back restores the materials the body had before it turned.
    void SetZombie(bool zombie);
    void SwitchToZombie() { SetZombie(true); }
    void SetShadow(bool visible);
    void TurnOffShadow() { SetShadow(false); }

private:
    std::vector<std::shared_ptr<Material>> normalMaterials_;
};

}  // namespace engine
