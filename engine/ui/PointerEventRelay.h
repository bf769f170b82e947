#pragma once
// Hands the pointer events of its entity to operations of other components, bound in data, so that the
// handlers need not sit on the touched entity or its parents. Each binding names an event and an operation
// (type.Method) that receives the pointer data:
//
//   {"type": "PointerEventRelay", "useDragThreshold": false, "events": [
//       {"event": "down", "target": {"ref": 2}, "method": "OnPointerDown"},
//       {"event": "drag", "target": {"ref": 2}, "method": "OnDrag"},
//       {"event": "up",   "target": {"ref": 2}, "method": "OnPointerUp"}]}
//
//   ZP_COMPONENT(Game, "SpitChainGame.Game") { type.Method("OnDrag", &Game::OnDrag); }
//   void Game::OnDrag(const PointerEventData& data) { ... data.pointerCurrentRaycast.worldPosition ... }
//
// Events: "down", "up", "click", "beginDrag", "drag", "endDrag", "enter", "exit", in the event system's order
// (down; beginDrag once past the drag threshold, then drag per move; at the release up, click when released
// over the relay, then endDrag). A drag begins once the pointer has moved EventSystem::pixelDragThreshold
// pixels from the press; "useDragThreshold": false makes it begin at the first move (drawing surfaces).
#include <string_view>
#include <vector>

#include "engine/core/BoundCall.h"
#include "engine/core/Component.h"
#include "engine/ui/EventSystemHandler.h"

namespace engine {

using PointerCalls = BoundEvent<PointerEventData&>;

struct PointerBinding {
    PointerEventKind event = PointerEventKind::Down;
    PointerCalls call;  // the one bound operation
};

class PointerEventRelay : public Component,
                          public IPointerEnterHandler,
                          public IPointerExitHandler,
                          public IPointerDownHandler,
                          public IPointerUpHandler,
                          public IPointerClickHandler,
                          public IInitializePotentialDragHandler,
                          public IBeginDragHandler,
                          public IDragHandler,
                          public IEndDragHandler {
public:
    std::vector<PointerBinding> events;
    bool useDragThreshold = true;

    // Binds an event to an operation by code, as data does.
    void Bind(PointerEventKind event, Object* target, std::string_view method);
    bool HasBinding(PointerEventKind event) const;

    bool TakesPointerEvent(PointerEventKind kind) const override;
    void OnPointerEnter(PointerEventData& data) override { Relay(PointerEventKind::Enter, data); }
    void OnPointerExit(PointerEventData& data) override { Relay(PointerEventKind::Exit, data); }
    void OnPointerDown(PointerEventData& data) override { Relay(PointerEventKind::Down, data); }
    void OnPointerUp(PointerEventData& data) override { Relay(PointerEventKind::Up, data); }
    void OnPointerClick(PointerEventData& data) override { Relay(PointerEventKind::Click, data); }
    void OnInitializePotentialDrag(PointerEventData& data) override;
    void OnBeginDrag(PointerEventData& data) override { Relay(PointerEventKind::BeginDrag, data); }
    void OnDrag(PointerEventData& data) override { Relay(PointerEventKind::Drag, data); }
    void OnEndDrag(PointerEventData& data) override { Relay(PointerEventKind::EndDrag, data); }

    // Event names as data writes them ("beginDrag"); -1 for an unknown name.
    static int KindFromName(std::string_view name);
    static std::string_view NameOf(PointerEventKind kind);

private:
    void Relay(PointerEventKind kind, PointerEventData& data);
};

}  // namespace engine
