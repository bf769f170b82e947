/*
 * Shows the state of the sound system on two toggles and flips it when they are pressed. Each
 * toggle press also adds a signal to the cheat entry, which Update ticks every frame against the
 * application's debug code; a match ends in OnCheatComplete. Loading the view clears the entry and
 * redraws the toggles and the version line.
 */
#include "ui/SettingView.h"

#include "audio/SoundSystem.h"
#include "core/GameApplication.h"
#include "engine/core/Application.h"
#include "engine/core/Fields.h"
#include "engine/core/Time.h"
#include "engine/device/DeviceServices.h"
#include "engine/ui/UIFields.h"
#include "localisation/AutoLoadLocalizationUI.h"
#include "monetisation/HapticFeedback.h"
#include "ui/MenuServices.h"

ZP_COMPONENT(SettingView, "UI.SettingView") {
    type.Base<UIView>();
    type.Field("musicButton", &SettingView::musicButton);
    type.Field("sfxButton", &SettingView::sfxButton);
    type.Field("sprites", &SettingView::sprites);
    type.Field("crossPromoButton", &SettingView::crossPromoButton);
    type.Field("debugInfo", &SettingView::debugInfo);
    type.Field("chatURL", &SettingView::chatURL);
    type.Method("OnMusicButtonPressed", &SettingView::OnMusicButtonPressed);
    type.Method("OnSFXButtonPressed", &SettingView::OnSFXButtonPressed);
    type.Method("OnChatWithUsPressed", &SettingView::OnChatWithUsPressed);
}

void SettingView::OnLoaded() {
    // Signals left from an earlier showing must not count towards a new entry.
    cheat.Clear();
    if (SoundSystem* sound = SoundSystem::Instance()) {
        UpdateMusicState(sound->IsMusicEnable());
        UpdateSFXState(sound->IsSFXEnable());
    }
    UpdateCrossPromoBtn();
    UpdateDebugInfo();
}

void SettingView::Update() {
    GameApplication* app = GameApplication::Instance();
    // Passed while there is no application, so that Tick still gets its time step; static, so it
    // is built once and not every frame.
    static const std::string none;
    if (cheat.Tick(engine::Time::deltaTime, app ? app->GetDebugCode() : none)) OnCheatComplete();
}

void SettingView::OnCheatComplete() {
    if (GameApplication* app = GameApplication::Instance()) app->EnableDebugMode();
    // Overwrites the version line, which comes back when UpdateDebugInfo next runs.
    if (debugInfo) debugInfo->SetText("Cheat Activated");
    Nubrisk::HapticFeedback::Generate(Nubrisk::UIFeedbackType::Success);
    if (SoundSystem* sound = SoundSystem::Instance()) sound->PlaySFX(SoundIDs::SFX_LEVEL_COMPLETED);
}

void SettingView::OnMusicButtonPressed() {
    // Recorded outside the sound check, so a code can be entered without a sound system. The
    // presses still toggle: three of them take music from on to off, on and off again.
    cheat.AddCheatSignal('1');
    if (SoundSystem* sound = SoundSystem::Instance()) {
        // Ambience is heard as part of the music: one toggle for both.
        bool enable = !sound->IsMusicEnable();
        // Both get the same value instead of each being flipped, so they cannot drift apart.
        sound->OnEnableMusic(enable);
        sound->OnEnableAmb(enable);
        UpdateMusicState(enable);
        sound->PlaySFX(SoundIDs::UI_ACCEPT);
    }
}

void SettingView::OnSFXButtonPressed() {
    cheat.AddCheatSignal('0');
    if (SoundSystem* sound = SoundSystem::Instance()) {
        bool enable = !sound->IsSFXEnable();
        sound->OnEnableSFX(enable);
        UpdateSFXState(enable);
        // Played after the switch, so the click already falls under the new setting.
        sound->PlaySFX(SoundIDs::UI_ACCEPT);
    }
}

void SettingView::OnChatWithUsPressed() {
    if (SoundSystem* sound = SoundSystem::Instance()) sound->PlaySFX(SoundIDs::UI_ACCEPT);
    if (!chatURL.empty()) engine::DeviceServices::Get().OpenUrl(chatURL);
}

void SettingView::ShowState(engine::Image* button, bool enable) {
    if (!button) return;
    size_t index = enable ? ACTIVE : DEACTIVE;
    // With a single sprite, index 1 fails this check: the off state keeps the current picture and
    // only colour and caption change.
    if (index < sprites.size()) button->sprite = sprites[index];
    // A switched-off sound reads as greyed out, and its caption says so in words.
    button->color = enable ? engine::Color{0.36f, 0.79f, 0.29f, 1} : engine::Color{0.45f, 0.49f, 0.55f, 1};
    if (auto* caption = button->entity().GetComponentInChildren<AutoLoadLocalizationUI>()) {
        // The new ID needs the Refresh that follows to reach the displayed text.
        caption->String_ID = enable ? "UI_ON" : "UI_OFF";
        caption->Refresh();
    }
}

void SettingView::UpdateMusicState(bool enable) {
    ShowState(musicButton.Get(), enable);
}

void SettingView::UpdateSFXState(bool enable) {
    ShowState(sfxButton.Get(), enable);
}

void SettingView::UpdateCrossPromoBtn() {
    MenuServices::UpdateCrossPromo(crossPromoButton.Get(), false);
}

void SettingView::UpdateDebugInfo() {
    if (!debugInfo) return;
    // The build's own version and number, as the store and the tracking events know them.
    if (!gameInfo) gameInfo = Nubrisk::GameInfo::Load();
    // Version "1.2" with build "34" reads "v1.2(34)". If loading gave nothing, gameInfo stays
    // empty, the engine's version is shown, and the next call tries to load again.
    if (gameInfo)
        debugInfo->SetText("v" + gameInfo->buildVersion + "(" + gameInfo->buildNumber + ")");
    else
        debugInfo->SetText("v" + engine::Application::version);
}
