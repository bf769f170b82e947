#pragma once
// Watches a one-shot particle effect and calls its owner back once, when the effect (with its child effects)
// has finished, so that a pooled effect can be handed back:
//   auto* fx = pool.Get<ParticleSystemLifeCheck>();
//   fx->ItemStoppedCallback = [&pool](engine::Entity* e) { pool.Deactive(e); };
//   place, activate, fx->Play();
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Entity.h"

#include "engine/core/Math.h"

namespace engine {
class ParticleSystem;
}
class ObjectPool;

class ParticleSystemLifeCheck : public engine::Component {
public:
    engine::Ref<engine::ParticleSystem> pSystem;  // the effect on this entity
    std::function<void(engine::Entity*)> ItemStoppedCallback;
    bool shouldCheckAlive = false;

    void Awake() override;
    void Update() override;
    void Play();
};

// Takes an effect from the pool, places and plays it. With a life check, `done` runs once it has finished (hand
// it back to the pool there); without one its particle system just plays.
void PlayPooledEffect(ObjectPool* pool, engine::Vector3 position, std::function<void(engine::Entity*)> done);
