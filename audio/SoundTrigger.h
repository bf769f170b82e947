#pragma once
// Lets a scene entity fire one effect from an event that data binds (an animation event, a button):
//   {"type": "Audio.SoundTrigger", "ID": "SFX_THUMPS"}   and bind its operation "TriggerSFX".
#include "audio/SoundIDs.h"
#include "engine/core/Component.h"

class SoundTrigger : public engine::Component {
public:
    SoundIDs ID = SoundIDs::EMPTY;

    // Plays ID as an effect through the sound system; nothing for EMPTY or while there is no sound system.
    void TriggerSFX();
};
