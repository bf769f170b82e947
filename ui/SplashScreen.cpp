/*
 * Fades the splash in and out with two routines that hold isInMenuTransision true while they run.
 * They share sonicBrand: FadingIn stores the playing sound there and FadingOut waits on it before
 * fading.
 */
#include "ui/SplashScreen.h"

#include "audio/SoundSystem.h"
#include "engine/core/Fields.h"

ZP_COMPONENT(SplashScreen, "UI.SplashScreen") {
    type.Base<UIView>();
    type.Field("logo", &SplashScreen::logo);
    type.Field("background", &SplashScreen::background);
    type.Field("sublogo", &SplashScreen::sublogo);
    type.Field("fadingTime", &SplashScreen::fadingTime);
}

void SplashScreen::OnLoaded() {
    if (logo) logo->SetAlpha(0);
    if (sublogo) sublogo->SetAlpha(0);
}

void SplashScreen::PlayShowAnimation() {
    // Set before the routine is started, so the stack sees the transition no matter when the
    // routine takes its first step.
    isInMenuTransision = true;
    StartRoutine(FadingIn());
}

void SplashScreen::PlayHideAnimation() {
    isInMenuTransision = true;
    StartRoutine(FadingOut());
}

engine::Routine SplashScreen::FadingIn() {
    isInMenuTransision = true;
    if (logo) logo->CrossFadeAlpha(1, fadingTime, false);
    if (sublogo) sublogo->CrossFadeAlpha(1, fadingTime, false);
    co_await engine::WaitForSeconds(0.1);
    if (SoundSystem* sound = SoundSystem::Instance()) sonicBrand = sound->PlaySFX(SoundIDs::SFX_SONIC_BRAND);
    // The rest of the fade: with fadingTime 1 it waits 0.1 and then 0.9 seconds. At 0.1 or less
    // the first wait has already covered it.
    if (fadingTime > 0.1f) co_await engine::WaitForSeconds(fadingTime - 0.1);
    isInMenuTransision = false;
}

// With no sound stored, the wait is skipped and the fade starts at once.
engine::Routine SplashScreen::FadingOut() {
    isInMenuTransision = true;
    while (sonicBrand && sonicBrand->isPlaying()) co_await engine::NextFrame();
    if (background) background->CrossFadeAlpha(0, fadingTime, false);
    if (logo) logo->CrossFadeAlpha(0, fadingTime, false);
    if (sublogo) sublogo->CrossFadeAlpha(0, fadingTime, false);
    co_await engine::WaitForSeconds(fadingTime);
    isInMenuTransision = false;
}
