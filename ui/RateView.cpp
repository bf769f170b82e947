/*
 * Answers the rating button with a click sound, an analytics event and the store page, in that
 * order; a missing sound system or event sink does not keep the page from opening.
 */
#include "ui/RateView.h"

#include "audio/SoundSystem.h"
#include "engine/core/Fields.h"
#include "engine/device/DeviceServices.h"
#include "sdk/EventsDef.h"
#include "ui/MenuServices.h"
#include "ui/StoreLink.h"

using Nubrisk::SDK::EventsDef;

ZP_COMPONENT(RateView, "UI.RateView") {
    type.Base<UIView>();
    type.Method("OnRatingButtonPressed", &RateView::OnRatingButtonPressed);
}

void RateView::OnRatingButtonPressed() {
    if (SoundSystem* sound = SoundSystem::Instance()) sound->PlaySFX(SoundIDs::UI_ACCEPT);
    MenuServices::SendEvent(std::string(EventsDef::PRESS_RATING));
    engine::DeviceServices::Get().OpenUrl(StoreLink());
}
