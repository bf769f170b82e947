#pragma once
// The start-up splash. It fades by its own routines rather than an animator: the logo comes up over
// fadingTime while the brand sound starts, and it only fades out once that sound has finished, so the
// brand is never cut short. The stack waits on isInMenuTransision as for any view.
#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/ui/Graphic.h"
#include "ui/UIView.h"

class SplashScreen : public UIView {
public:
    engine::Ref<engine::Graphic> logo;
    engine::Ref<engine::Graphic> background;
    engine::Ref<engine::Graphic> sublogo;  // may be absent
    float fadingTime = 1.0f;
    engine::Ref<engine::AudioSource> sonicBrand;

    void OnLoaded() override;
    void PlayShowAnimation() override;
    void PlayHideAnimation() override;

private:
    engine::Routine FadingIn();
    engine::Routine FadingOut();
};
