/*
 * Converts the audio settings to JSON text and back, reporting failure through an empty result and
 * an optional message.
 */
#include "audio/AudioSetting.h"

std::string AudioSetting::ToJson() const {
    Nubrisk::Json::Value j;
    to_json(j, *this);
    return j.dump();
}

std::optional<AudioSetting> AudioSetting::FromJson(std::string_view text, std::string* error) {
    AudioSetting setting;
    try {
        from_json(Nubrisk::Json::Value::parse(text), setting);
    } catch (const nlohmann::json::exception& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
    for (float volume : {setting.sfxVolume, setting.musicVolume, setting.ambVolume}) {
        // Phrased as a negated range test so that NaN, which fails every comparison, would be
        // refused too.
        if (!(volume >= 0.0f && volume <= 1.0f)) {
            if (error) *error = "a volume is outside 0..1";
            return std::nullopt;
        }
    }
    return setting;
}
