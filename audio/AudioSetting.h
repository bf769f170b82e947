#pragma once
// The player's audio choices, kept in the settings store as JSON under "AUDIO_SETTING":
// {"sfxVolume":1.0,"musicVolume":1.0,"ambVolume":1.0,"musicEnabled":true,"sfxEnabled":true,"ambEnabled":true}
#include <optional>
#include <string>
#include <string_view>

#include "sdk/JsonRecord.h"

struct AudioSetting {
    float sfxVolume = 1.0f;  // 0..1
    float musicVolume = 1.0f;
    float ambVolume = 1.0f;
    bool musicEnabled = true;
    bool sfxEnabled = true;
    bool ambEnabled = true;

    NUBRISK_JSON_RECORD(AudioSetting, sfxVolume, musicVolume, ambVolume, musicEnabled, sfxEnabled, ambEnabled)

    std::string ToJson() const;
    // Null with *error set when the text is not such an object or a member has the wrong type. Members left
    // out keep their defaults; volumes outside 0..1 are an error too (they would drive the mixer past 0 dB).
    static std::optional<AudioSetting> FromJson(std::string_view text, std::string* error);
};
