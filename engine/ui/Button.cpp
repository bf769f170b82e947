/*
 * Turns pointer events and interactability into one of four visual states and fades the target
 * graphic to the matching colour. The pointer handlers only set or clear a flag and then call
 * Update, which derives the state through Evaluate and calls Apply when it differs from state_.
 * Clicks take a separate path through Press, which checks for itself that the button may run.
 */
#include "engine/ui/Button.h"

#include "engine/core/Entity.h"
#include "engine/core/Fields.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UIFields.h"

namespace engine {

ZP_COMPONENT(Button, "Button") {
    type.Field("interactable", &Button::interactable);
    type.Field("transition", &Button::transition);
    type.Field("targetGraphic", &Button::targetGraphic);
    type.Field("normalColor", &Button::normalColor);
    type.Field("highlightedColor", &Button::highlightedColor);
    type.Field("pressedColor", &Button::pressedColor);
    type.Field("disabledColor", &Button::disabledColor);
    type.Field("colorMultiplier", &Button::colorMultiplier);
    type.Field("fadeDuration", &Button::fadeDuration);
    type.Field("onClick", &Button::onClick);
}

// The button's own flag is tested first, so one switched off by it skips the walk up the
// ancestors' groups.
bool Button::IsInteractable() const {
    return interactable && CanvasGroup::Evaluate(entity()).interactable;
}

void Button::Awake() {
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Button::OnEnable() {
    // Set and applied directly, without Update: that would skip a state equal to state_, and the
    // tint must be shown at once here.
    state_ = Evaluate();
    Apply(true);
}

void Button::OnDisable() {
    // A switched-off button forgets the pointer and shows its plain colour.
    pointerInside_ = pointerDown_ = false;
    state_ = SelectionState::Normal;
    Apply(true);
}

void Button::Update() {
    // interactable and the groups above may change at any time; follow them here.
    SelectionState s = Evaluate();
    if (s == state_) return;
    state_ = s;
    Apply(false);
}

// The order of the tests is the priority. A held button stays Pressed when the pointer slides off
// it, since OnPointerExit clears only pointerInside_.
Button::SelectionState Button::Evaluate() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    if (pointerDown_) return SelectionState::Pressed;
    if (pointerInside_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Button::Apply(bool instant) {
    if (transition != Transition::ColorTint) return;
    if (!targetGraphic)
        targetGraphic = GetComponent<Graphic>();  // the image may have been added after the button
    Graphic* g = targetGraphic.Get();
    if (!g) return;
    Color c = normalColor;
    switch (state_) {
        case SelectionState::Normal:
            c = normalColor;
            break;
        case SelectionState::Highlighted:
            c = highlightedColor;
            break;
        case SelectionState::Pressed:
            c = pressedColor;
            break;
        case SelectionState::Disabled:
            c = disabledColor;
            break;
    }
    // Alpha is scaled as well: with colorMultiplier 0.5, (1, 1, 1, 0.5) becomes (0.5, 0.5, 0.5,
    // 0.25).
    c = {c.r * colorMultiplier, c.g * colorMultiplier, c.b * colorMultiplier, c.a * colorMultiplier};
    g->CrossFadeColor(c, instant ? 0 : fadeDuration, true, true);
}

void Button::OnPointerDown(PointerEventData&) {
    pointerDown_ = true;
    // Updating here shows the new state with the event instead of at the next frame's Update.
    Update();
}

void Button::OnPointerUp(PointerEventData&) {
    pointerDown_ = false;
    Update();
}

void Button::OnPointerEnter(PointerEventData&) {
    pointerInside_ = true;
    Update();
}

void Button::OnPointerExit(PointerEventData&) {
    pointerInside_ = false;
    Update();
}

bool Button::Press() {
    if (!isActiveAndEnabled() || !IsInteractable()) return false;
    onClick.Invoke();
    return true;
}

void Button::OnPointerClick(PointerEventData&) {
    Press();
}

}  // namespace engine
