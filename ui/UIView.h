#pragma once
// Base of every view: the component on the root entity of a view template. The view stack (UIManager)
// creates it, plays its show and hide animations and tells it when it becomes or stops being the top of its
// layer. Derived views override the hooks they need.
//
// A view's animator plays the triggers "Show" and "Hide"; its clips must end with the animation events
// OnEndPlayingAnimShow / OnEndPlayingAnimHide (as Animations/UI/FadingView's clips do), for the stack waits
// for them. A view without an animator (or whose controller has no such trigger) is shown and hidden at once.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "ui/UILayer.h"

namespace engine {
class Animator;
}

class UIView : public engine::Component {
public:
    UIView() : isFullscreen(true) {}

    // Covers the whole screen: the views under it in its layer are hidden while it is up.
    bool isFullscreen;
    bool isInMenuTransision = false;
    engine::Ref<engine::Animator> animator;
    UILayer layer = UILayer::FOREGROUND;

    // The creation hook: takes the animator of the view's own entity.
    void Awake() override;

    virtual bool IsInAnimation() const { return isInMenuTransision; }
    virtual void PlayShowAnimation();
    virtual void OnStartPlayingAnimShow() {}
    virtual void OnEndPlayingAnimShow() { isInMenuTransision = false; }
    virtual void PlayHideAnimation();
    virtual void OnStartPlayingAnimHide() {}
    virtual void OnEndPlayingAnimHide() { isInMenuTransision = false; }
    virtual void OnLoaded() {}       // right after creation
    virtual void OnUnloaded() {}     // right before destruction
    virtual void OnActivated() {}    // became the top of its layer
    virtual void OnDeactivated() {}  // stopped being the top
    // Pops this view's layer; close buttons call it.
    virtual void OnClose();

    bool IsActive() const;
    void SetActive(bool value);
    void SetLayer(UILayer value) { layer = value; }
    UILayer GetLayer() const { return layer; }
    // Destroys the view's entity now, so that whoever is told "popped" no longer finds it.
    void Destroy();

private:
    bool PlayTrigger(const char* trigger);
};
