#pragma once
// The one way the game makes sound: every part names a SoundIDs value and the sound system picks the player,
// the clip and the mixer route. It owns the music player, two growing pools of effect and ambience players
// (a finished player is reused before a new one is made), the clip table indexed by SoundIDs and the player's
// audio setting, which it applies to the mixer's exposed levels and saves to the settings store whenever the
// app pauses (so on every normal exit too).
//
// Scene data (assets/Audio/Prefabs/SoundSystem.json is the game's one; a scene copies it with
// {"name": "SoundSystem", "prefab": "Audio/Prefabs/SoundSystem"}):
//   {"type": "Audio.SoundSystem", "Mixer": "Audio/Mixer", "MusicPlayer": {"ref": 2},
//    "SFXPlayerPreb": {"prefab": "Audio/Prefabs/SFXPlayer"}, "AmbPlayerPreb": {"prefab": "Audio/Prefabs/AmbPlayer"},
//    "clips": ["Audio/SFX/SonicBrand.ogg", "Audio/Music/Bgm.ogg", ...]}
#include <functional>
#include <string_view>
#include <vector>

#include "audio/AudioSetting.h"
#include "audio/SoundIDs.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Entity.h"
#include "sdk/SingletonBehavior.h"

class SoundSystem : public Nubrisk::Utilities::SingletonBehavior<SoundSystem> {
public:
    static constexpr std::string_view MASTER_VOLUME = "MasterVolume";
    static constexpr std::string_view MUSIC_VOLUME = "MusicVolume";
    static constexpr std::string_view SFX_VOLUME = "SFXVolume";
    static constexpr std::string_view AMB_VOLUME = "AmbienceVolume";
    static constexpr float MIN_MIXER_VALUE = -80.0f;  // dB: silence
    static constexpr std::string_view TAG = "[SoundSystem]";

    // Scene configuration.
    std::shared_ptr<engine::AudioMixer> Mixer;  // null: the game's mixer (assets/Audio/Mixer.json)
    engine::Ref<engine::AudioSource> MusicPlayer;
    engine::Ref<engine::Entity> SFXPlayerPreb;
    engine::Ref<engine::Entity> AmbPlayerPreb;
    std::vector<std::shared_ptr<engine::AudioClip>> clips;  // indexed by SoundIDs value

    std::vector<engine::Ref<engine::AudioSource>> sfxPool;  // in creation order
    std::vector<engine::Ref<engine::AudioSource>> ambPool;
    AudioSetting setting;

    // The mixer level of a volume: 80 × v − 80 dB (1 → 0 dB, 0 → −80 dB, 0.75 → −20 dB); not clamped.
    static float Level(float volume) { return 80.0f * volume - 80.0f; }

    // Each returns the player that plays, or null: an id outside the clip table (EMPTY included) silently,
    // a missing clip or player with an error line.
    engine::AudioSource* Play(SoundType type, SoundIDs soundID, bool loop);
    engine::AudioSource* PlayBGM(SoundIDs id) { return Play(SoundType::MUSIC, id, true); }
    engine::AudioSource* PlayAmbience(SoundIDs id, bool loop = true) {
        return Play(SoundType::AMBIENCE, id, loop);
    }
    engine::AudioSource* PlaySFX(SoundIDs id) { return Play(SoundType::SFX, id, false); }
    // One member of the run from..to (both included), uniformly.
    engine::AudioSource* PlayRandomSFX(SoundIDs from, SoundIDs to);

    // The setting; each applies to the mixer at once. Disabling a kind silences it (−80 dB) but keeps its
    // volume; a volume change of a disabled kind is stored and heard once it is enabled again.
    void OnEnableMusic(bool enable);
    void OnEnableSFX(bool enable);
    void OnEnableAmb(bool enable);
    // settingChange false: the mixer moves, the stored volume does not (temporary ducking).
    void OnMusicVolumeChange(float value, bool settingChange = true);
    void OnSFXVolumeChange(float value, bool settingChange = true);
    void OnAmbVolumeChange(float value, bool settingChange = true);
    void OnSoundStatusChanged(SoundType type, bool enable);
    void OnVolumeChanged(SoundType type, float volume);
    void OnVolumeChangeByPercent(SoundType type, float percent, bool forceSettingChange = false);
    void ReduceLoopTypeVolume();  // music and ambience to 80 % of their stored volumes
    void ResumeLoopTypeVolume();
    void LowerBGMVolume();  // music to 0.75 (−20 dB), setting unchanged
    void ResumeBGMVolume();
    void OnMasterVolumeChange(float value);
    // Mutes everything while another app's audio plays, else full master level.
    void CheckMasterVolume();
    // Brings a player that a caller moved elsewhere back under the sound system, keeping its local placement.
    void ReturnAudioSource(engine::Entity* player);

    bool IsMusicEnable() const { return setting.musicEnabled; }
    bool IsSFXEnable() const { return setting.sfxEnabled; }
    bool IsAmbEnable() const { return setting.ambEnabled; }
    static bool IsDestroy() { return isDestroy; }

    // Whether other apps' audio is playing, as the device bridge answers it; none set answers false.
    static void SetOtherAudioSourcesQuery(std::function<bool()> query);

    void Awake() override;
    void Start() override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

private:
    engine::AudioSource* TakeFromPool(std::vector<engine::Ref<engine::AudioSource>>& pool,
                                      const engine::Ref<engine::Entity>& templ, std::string_view templName);
    void LoadSetting();
    void SaveSetting() const;
    void SetLevel(std::string_view parameter, float volume);
    void ReportMissingClip(SoundIDs id);

    static inline bool isDestroy = false;
    bool settingLoaded_ = false;
    std::vector<bool> clipReported_;  // a missing clip is reported once, not on every play
};
