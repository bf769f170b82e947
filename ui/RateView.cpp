/*
 * The rating button's press plays the accept sound if a sound system exists, sends the
 * press_rating event and then has the device open the address built by StoreLink().
 */
#include "ui/RateView.h"

#include "audio/SoundSystem.h"
#include "engine/core/Fields.h"
#include "engine/device/DeviceServices.h"
#include "ui/MenuServices.h"
#include "ui/StoreLink.h"

ZP_COMPONENT(RateView, "UI.RateView") {
    type.Base<UIView>();
    type.Method("OnRatingButtonPressed", &RateView::OnRatingButtonPressed);
}

void RateView::OnRatingButtonPressed() {
    if (SoundSystem* sound = SoundSystem::Instance()) sound->PlaySFX(SoundIDs::UI_ACCEPT);
    MenuServices::SendEvent("press_rating");
    engine::DeviceServices::Get().OpenUrl(StoreLink());
}
