#pragma once
// The handle on a character model's look: the zombie materials it switches to (once), and its shadow.
// Left empty in data, it takes the body, zombie materials and shadow of the model's CharacterLook, so a
// character prefab lists its materials once.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Entity.h"

namespace engine {
class Material;
class Renderer;
}  // namespace engine

class CharacterModel : public engine::Component {
public:
    engine::Ref<engine::Renderer> meshRenderer;
    std::vector<std::shared_ptr<engine::Material>> zombieMaterials;
    engine::Ref<engine::Entity> shadowObj;
    bool isZombie = false;

    void Awake() override;
    void SwitchToZombie();
    void TurnOffShadow();
};
