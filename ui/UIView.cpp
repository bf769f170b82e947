#include "ui/UIView.h"

#include <string>

#include "engine/animation/Animator.h"
#include "engine/core/Entity.h"
#include "engine/core/Fields.h"
#include "sdk/Logger.h"
#include "ui/UIManager.h"

ZP_COMPONENT(UIView, "UI.UIView") {
    type.Field("isFullscreen", &UIView::isFullscreen);
    type.Field("layer", &UIView::layer);
    // Animation events of the show and hide clips.
    type.Method("OnStartPlayingAnimShow", &UIView::OnStartPlayingAnimShow);
    type.Method("OnEndPlayingAnimShow", &UIView::OnEndPlayingAnimShow);
    type.Method("OnStartPlayingAnimHide", &UIView::OnStartPlayingAnimHide);
    type.Method("OnEndPlayingAnimHide", &UIView::OnEndPlayingAnimHide);
    // Close buttons.
    type.Method("OnClose", &UIView::OnClose);
}

namespace {
constexpr std::string_view TAG = "[UIView]";
}

void UIView::Awake() {
    animator = GetComponent<engine::Animator>();
    // A view hidden under a full-screen one must come back as it was shown, not from the controller's
    // first (faded-out) state.
    if (animator) animator->keepAnimatorStateOnDisable = true;
}

bool UIView::PlayTrigger(const char* trigger) {
    engine::Animator* a = animator.Get();
    if (!a || !a->enabled()) return false;
    if (!a->HasParameter(trigger)) {
        // Waiting for a clip that can never play would stall the whole stack.
        Nubrisk::Logger::Error(std::string(name()) + ": its animator has no \"" + trigger +
                                   "\" trigger; the view changes at once",
                               TAG);
        return false;
    }
    a->SetTrigger(trigger);
    isInMenuTransision = true;
    return true;
}

void UIView::PlayShowAnimation() {
    PlayTrigger("Show");
}

void UIView::PlayHideAnimation() {
    PlayTrigger("Hide");
}

void UIView::OnClose() {
    if (UIManager* manager = UIManager::Instance())
        manager->PopView(this);
    else
        Nubrisk::Logger::Error(std::string(name()) + ": no view stack to close it", TAG);
}

bool UIView::IsActive() const {
    return entity().activeSelf();
}

void UIView::SetActive(bool value) {
    entity().SetActive(value);
}

void UIView::Destroy() {
    engine::Entity::DestroyImmediate(&entity());
}
