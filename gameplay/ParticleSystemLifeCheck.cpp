#include "gameplay/ParticleSystemLifeCheck.h"

#include "engine/core/Fields.h"
#include "engine/particles/ParticleSystem.h"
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
    if (p && p->IsAlive(true)) return;
    // Cleared before the call, so a handler that sets a new callback (the effect reused at once) keeps it.
    auto callback = std::move(ItemStoppedCallback);
    ItemStoppedCallback = nullptr;
    callback(&entity());
}
