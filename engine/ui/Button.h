#pragma once
// A clickable widget: onClick runs when a press is released over it while it is interactable (its own flag
// and every CanvasGroup above it) and its component is enabled. Its target graphic is tinted by state
// (normal, highlighted under the mouse, pressed, disabled), cross-fading over fadeDuration.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/PlainData.h"
#include "engine/ui/EventSystemHandler.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class Graphic;

class Button : public Component,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerClickHandler,
               public IPointerEnterHandler,
               public IPointerExitHandler {
public:
    enum class Transition : int32_t { None = 0, ColorTint = 1 };
    enum class SelectionState { Normal, Highlighted, Pressed, Disabled };

    bool interactable = true;
    Transition transition = Transition::ColorTint;
    Ref<Graphic> targetGraphic;  // null: the Graphic on the same entity, taken at Awake
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1;
    float fadeDuration = 0.1f;
    UIEvent onClick;

    bool IsInteractable() const;
    // Clicks the button as a tap would (scripts, tests): runs onClick when it is interactable and enabled,
    // and says whether it ran.
    bool Press();
    SelectionState currentState() const { return state_; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnPointerClick(PointerEventData& eventData) override;
    void OnPointerEnter(PointerEventData& eventData) override;
    void OnPointerExit(PointerEventData& eventData) override;

private:
    SelectionState Evaluate() const;
    void Apply(bool instant);

    bool pointerInside_ = false;
    bool pointerDown_ = false;
    SelectionState state_ = SelectionState::Normal;
};

}  // namespace engine

ZP_ENUM(engine::Button::Transition, "Selectable.Transition") {
    e.Value("None", engine::Button::Transition::None);
    e.Value("ColorTint", engine::Button::Transition::ColorTint);
}
