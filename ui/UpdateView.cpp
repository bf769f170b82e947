/*
 * Lets the player go from the update prompt to the store page; the button handler never pops the
 * view, so it stays up afterwards.
 */
#include "ui/UpdateView.h"

#include "audio/SoundSystem.h"
#include "engine/core/Fields.h"
#include "engine/device/DeviceServices.h"
#include "sdk/EventsDef.h"
#include "ui/MenuServices.h"
#include "ui/StoreLink.h"

using Nubrisk::SDK::EventsDef;

ZP_COMPONENT(UpdateView, "UI.UpdateView") {
    type.Base<UIView>();
    type.Field("crossPromoButton", &UpdateView::crossPromoButton);
    type.Method("OnUpdateButtonPressed", &UpdateView::OnUpdateButtonPressed);
}

// UIView's version is empty, so there is no base call to make.
void UpdateView::OnLoaded() {
    MenuServices::UpdateCrossPromo(crossPromoButton.Get(), false);
}

void UpdateView::OnUpdateButtonPressed() {
    if (SoundSystem* sound = SoundSystem::Instance()) sound->PlaySFX(SoundIDs::UI_ACCEPT);
    // Sent before the link opens, since that can put the app in the background.
    MenuServices::SendEvent(std::string(EventsDef::PRESS_UPDATEGAME_BUTTON));
    engine::DeviceServices::Get().OpenUrl(StoreLink());
}
