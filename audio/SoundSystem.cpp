#include "audio/SoundSystem.h"

#include <string>

#include "engine/audio/AudioFieldCodecs.h"
#include "engine/core/Fields.h"
#include "engine/core/Random.h"
#include "sdk/Logger.h"
#include "sdk/OfflineData.h"
#include "sdk/SaveString.h"

using engine::AudioSource;
using engine::Entity;
using engine::Ref;
using Nubrisk::Logger;

ZP_COMPONENT(SoundSystem, "Audio.SoundSystem") {
    type.Field("Mixer", &SoundSystem::Mixer);
    type.Field("MusicPlayer", &SoundSystem::MusicPlayer);
    type.Field("SFXPlayerPreb", &SoundSystem::SFXPlayerPreb);
    type.Field("AmbPlayerPreb", &SoundSystem::AmbPlayerPreb);
    type.Field("clips", &SoundSystem::clips);
    type.Method("PlaySFX", &SoundSystem::PlaySFX);
    type.Method("PlayBGM", &SoundSystem::PlayBGM);
    type.Method("OnEnableMusic", &SoundSystem::OnEnableMusic);
    type.Method("OnEnableSFX", &SoundSystem::OnEnableSFX);
    type.Method("OnEnableAmb", &SoundSystem::OnEnableAmb);
    type.Method("LowerBGMVolume", &SoundSystem::LowerBGMVolume);
    type.Method("ResumeBGMVolume", &SoundSystem::ResumeBGMVolume);
    type.Method("ReduceLoopTypeVolume", &SoundSystem::ReduceLoopTypeVolume);
    type.Method("ResumeLoopTypeVolume", &SoundSystem::ResumeLoopTypeVolume);
}

namespace {

std::function<bool()>& otherAudioQuery() {
    static std::function<bool()> query;
    return query;
}

}  // namespace

void SoundSystem::SetOtherAudioSourcesQuery(std::function<bool()> query) {
    otherAudioQuery() = std::move(query);
}

void SoundSystem::Awake() {
    SingletonBehavior::Awake();
    if (IsDuplicate()) return;
    if (!Mixer) Mixer = engine::AudioMixer::Default();
}

void SoundSystem::Start() {
    if (IsDuplicate()) return;
    LoadSetting();
    CheckMasterVolume();
    OnEnableMusic(setting.musicEnabled);
    OnEnableSFX(setting.sfxEnabled);
}

void SoundSystem::OnApplicationPause(bool paused) {
    if (IsDuplicate()) return;
    if (paused) {
        if (settingLoaded_) SaveSetting();  // before Start the defaults would overwrite the saved choice
    } else {
        CheckMasterVolume();  // another app may have started its audio while we were away
    }
}

void SoundSystem::OnDestroy() {
    // A duplicate that removes itself at creation does not mean the sound system is going away.
    if (!IsDuplicate()) isDestroy = true;
}

void SoundSystem::LoadSetting() {
    const auto key = Nubrisk::SDK::SaveString::AUDIO_SETTING;
    setting = AudioSetting{};
    settingLoaded_ = true;
    if (!Nubrisk::OfflineData::ContainsKey(key)) return;
    std::string error;
    if (auto saved = AudioSetting::FromJson(Nubrisk::OfflineData::GetString(key), &error))
        setting = *saved;
    else
        Logger::Error("The saved audio setting cannot be read (" + error + "); using the defaults", TAG);
}

void SoundSystem::SaveSetting() const {
    Nubrisk::OfflineData::SetString(Nubrisk::SDK::SaveString::AUDIO_SETTING, setting.ToJson());
}

// --- Playing -----------------------------------------------------------------------------------------------

AudioSource* SoundSystem::Play(SoundType type, SoundIDs soundID, bool loop) {
    const int index = static_cast<int>(soundID);
    if (index < 0 || index >= static_cast<int>(clips.size())) return nullptr;
    const std::shared_ptr<engine::AudioClip>& clip = clips[index];
    if (!clip) {
        ReportMissingClip(soundID);
        return nullptr;
    }
    AudioSource* player = nullptr;
    if (type == SoundType::MUSIC) {
        player = MusicPlayer.Get();
        if (!player)
            Logger::Error("MusicPlayer is not set; " + engine::EnumName(soundID) + " is not played", TAG);
    } else if (type == SoundType::AMBIENCE) {
        player = TakeFromPool(ambPool, AmbPlayerPreb, "AmbPlayerPreb");
    } else {
        player = TakeFromPool(sfxPool, SFXPlayerPreb, "SFXPlayerPreb");
    }
    if (!player) return nullptr;
    player->loop = loop;
    player->clip = clip;
    player->Play();
    return player;
}

AudioSource* SoundSystem::PlayRandomSFX(SoundIDs from, SoundIDs to) {
    const int r = engine::Random::Range(static_cast<int>(from), static_cast<int>(to) + 1);
    return Play(SoundType::SFX, static_cast<SoundIDs>(r), false);
}

void SoundSystem::ReportMissingClip(SoundIDs id) {
    const size_t index = static_cast<size_t>(id);
    if (clipReported_.size() <= index) clipReported_.resize(clips.size(), false);
    if (clipReported_[index]) return;
    clipReported_[index] = true;
    Logger::Error(
        "No clip for " + engine::EnumName(id) + " (" + std::to_string(index) + "): the sound is not played",
        TAG);
}

AudioSource* SoundSystem::TakeFromPool(std::vector<Ref<AudioSource>>& pool, const Ref<Entity>& templ,
                                       std::string_view templName) {
    // Players that went away with another entity (moved there and not returned) leave the list.
    std::erase_if(pool, [](const Ref<AudioSource>& p) { return !p; });
    for (const Ref<AudioSource>& p : pool) {
        if (p->isPlaying()) continue;
        p->entity().SetParent(&entity(), false);
        return p.Get();
    }
    Entity* made = templ ? Entity::Instantiate(*templ, &entity()) : nullptr;
    AudioSource* player = made ? made->GetComponent<AudioSource>() : nullptr;
    if (!player) {
        if (made) Entity::Destroy(made);
        Logger::Error(std::string(templName) + " had issue", TAG);
        return nullptr;
    }
    pool.emplace_back(player);
    return player;
}

void SoundSystem::ReturnAudioSource(Entity* player) {
    if (player) player->SetParent(&entity(), false);
}

// --- Setting -----------------------------------------------------------------------------------------------

void SoundSystem::SetLevel(std::string_view parameter, float volume) {
    if (Mixer) Mixer->SetFloat(parameter, Level(volume));
}

void SoundSystem::OnEnableMusic(bool enable) {
    setting.musicEnabled = enable;
    SetLevel(MUSIC_VOLUME, enable ? setting.musicVolume : 0.0f);
}

void SoundSystem::OnEnableSFX(bool enable) {
    setting.sfxEnabled = enable;
    SetLevel(SFX_VOLUME, enable ? setting.sfxVolume : 0.0f);
}

void SoundSystem::OnEnableAmb(bool enable) {
    setting.ambEnabled = enable;
    SetLevel(AMB_VOLUME, enable ? setting.ambVolume : 0.0f);
}

void SoundSystem::OnMusicVolumeChange(float value, bool settingChange) {
    if (settingChange) setting.musicVolume = value;
    if (setting.musicEnabled) SetLevel(MUSIC_VOLUME, value);
}

void SoundSystem::OnSFXVolumeChange(float value, bool settingChange) {
    if (settingChange) setting.sfxVolume = value;
    if (setting.sfxEnabled) SetLevel(SFX_VOLUME, value);
}

void SoundSystem::OnAmbVolumeChange(float value, bool settingChange) {
    if (settingChange) setting.ambVolume = value;
    if (setting.ambEnabled) SetLevel(AMB_VOLUME, value);
}

void SoundSystem::OnSoundStatusChanged(SoundType type, bool enable) {
    if (type == SoundType::MUSIC)
        OnEnableMusic(enable);
    else if (type == SoundType::AMBIENCE)
        OnEnableAmb(enable);
    else
        OnEnableSFX(enable);
}

void SoundSystem::OnVolumeChanged(SoundType type, float volume) {
    if (type == SoundType::MUSIC)
        OnMusicVolumeChange(volume, true);
    else if (type == SoundType::AMBIENCE)
        OnAmbVolumeChange(volume, true);
    else
        OnSFXVolumeChange(volume, true);
}

void SoundSystem::OnVolumeChangeByPercent(SoundType type, float percent, bool forceSettingChange) {
    if (type == SoundType::MUSIC)
        OnMusicVolumeChange(setting.musicVolume * percent, forceSettingChange);
    else if (type == SoundType::AMBIENCE)
        OnAmbVolumeChange(setting.ambVolume * percent, forceSettingChange);
    else
        OnSFXVolumeChange(setting.sfxVolume * percent, forceSettingChange);
}

void SoundSystem::ReduceLoopTypeVolume() {
    OnVolumeChangeByPercent(SoundType::AMBIENCE, 0.8f);
    OnVolumeChangeByPercent(SoundType::MUSIC, 0.8f);
}

void SoundSystem::ResumeLoopTypeVolume() {
    OnVolumeChangeByPercent(SoundType::AMBIENCE, 1.0f);
    OnVolumeChangeByPercent(SoundType::MUSIC, 1.0f);
}

void SoundSystem::LowerBGMVolume() {
    OnMusicVolumeChange(0.75f, false);
}

void SoundSystem::ResumeBGMVolume() {
    OnMusicVolumeChange(1.0f, false);
}

void SoundSystem::OnMasterVolumeChange(float value) {
    SetLevel(MASTER_VOLUME, value);
}

void SoundSystem::CheckMasterVolume() {
    const auto& query = otherAudioQuery();
    OnMasterVolumeChange(query && query() ? 0.0f : 1.0f);
}
