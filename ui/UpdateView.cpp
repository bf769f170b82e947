/*
 * Hands the cross-promo button to MenuServices once the view is created, and answers the update
 * button with a sound, an event and the store link.
 */
#include "ui/UpdateView.h"

#include "audio/SoundSystem.h"
#include "engine/core/Fields.h"
#include "engine/device/DeviceServices.h"
#include "ui/MenuServices.h"
#include "ui/StoreLink.h"

ZP_COMPONENT(UpdateView, "UI.UpdateView") {
    type.Base<UIView>();
    type.Field("crossPromoButton", &UpdateView::crossPromoButton);
    type.Method("OnUpdateButtonPressed", &UpdateView::OnUpdateButtonPressed);
}

void UpdateView::OnLoaded() {
    MenuServices::UpdateCrossPromo(crossPromoButton.Get(), false);
}

void UpdateView::OnUpdateButtonPressed() {
    // A missing sound system only silences the press; the event and the link still follow.
    if (SoundSystem* sound = SoundSystem::Instance()) sound->PlaySFX(SoundIDs::UI_ACCEPT);
    MenuServices::SendEvent("press_update_game");
    engine::DeviceServices::Get().OpenUrl(StoreLink());
}
