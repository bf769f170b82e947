#include "audio/SoundTrigger.h"

#include "audio/SoundSystem.h"
#include "engine/core/Fields.h"

ZP_COMPONENT(SoundTrigger, "Audio.SoundTrigger") {
    type.Field("ID", &SoundTrigger::ID);
    type.Method("TriggerSFX", &SoundTrigger::TriggerSFX);
}

void SoundTrigger::TriggerSFX() {
    if (ID == SoundIDs::EMPTY) return;
    if (SoundSystem* sound = SoundSystem::Instance()) sound->Play(SoundType::SFX, ID, false);
}
