/*
 * Plays a particle effect and reports its end through a callback that is used up by the call. Play
 * arms the check, Update polls the particle system until it is no longer alive, and
 * PlayPooledEffect wires both to an entity taken from a pool.
 */
#include "gameplay/ParticleSystemLifeCheck.h"

#include "engine/core/Fields.h"
#include "engine/particles/ParticleSystem.h"
#include "gameplay/ObjectPool.h"
#include "sdk/Logger.h"

ZP_COMPONENT(ParticleSystemLifeCheck, "Gameplay.ParticleSystemLifeCheck") {
    type.Method("Play", &ParticleSystemLifeCheck::Play);
}

void ParticleSystemLifeCheck::Awake() {
    pSystem = GetComponent<engine::ParticleSystem>();
    if (!pSystem)
        Nubrisk::Logger::Error(entity().name() + " has no particle effect: it counts as finished at once",
                               "[ParticleSystemLifeCheck]");
}

void ParticleSystemLifeCheck::Play() {
    if (engine::ParticleSystem* p = pSystem.Get()) p->Play(true);
    shouldCheckAlive = true;
}

void ParticleSystemLifeCheck::Update() {
    if (!shouldCheckAlive || !ItemStoppedCallback) return;
    engine::ParticleSystem* p = pSystem.Get();
    // A missing particle system falls through and counts as finished, so the owner still gets its
    // callback.
    if (p && p->IsAlive(true)) return;
    // Cleared before the call, so a handler that sets a new callback (the effect reused at once) keeps it.
    auto callback = std::move(ItemStoppedCallback);
    // A moved-from std::function has an unspecified value, so it is emptied explicitly for the
    // test above.
    ItemStoppedCallback = nullptr;
    callback(&entity());
}

void PlayPooledEffect(ObjectPool* pool, engine::Vector3 position, std::function<void(engine::Entity*)> done) {
    if (!pool) return;
    engine::Entity* fx = pool->Get();
    if (!fx) return;
    auto* life = fx->GetComponent<ParticleSystemLifeCheck>();
    // The callback and the position are set before activation, so the effect starts in place with
    // its owner known.
    if (life) life->ItemStoppedCallback = std::move(done);
    fx->transform().SetPosition(position);
    fx->SetActive(true);
    if (life)
        life->Play();
    else if (auto* particles = fx->GetComponent<engine::ParticleSystem>())
        particles->Play();
}
