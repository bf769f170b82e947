#pragma once
// Pointer handler interfaces. A component implements the ones it wants next to its Component base:
//
//   class Human : public GameItem, public IPointerDownHandler {
//       void OnPointerDown(PointerEventData& data) override { ... data.pointerPressRaycast.worldPosition ...
//       }
//   };
//
// Events go to the hit entity, or to its nearest ancestor with an active, enabled component that handles
// them. For handlers elsewhere (the game object, not the touch zone), put a PointerEventRelay on the touched
// entity and bind its events in data.
#include <cstdint>

#include "engine/ui/PointerEventData.h"

namespace engine {

enum class PointerEventKind : int32_t {
    Enter,
    Exit,
    Down,
    Up,
    Click,
    InitializePotentialDrag,
    BeginDrag,
    Drag,
    EndDrag,
    Drop,
};

class IEventSystemHandler {
public:
    virtual ~IEventSystemHandler() = default;
    // Whether this component takes that kind of event now (a handler that implements many interfaces, such
    // as a relay, answers for the events it has bindings for). Only takers can become the pressed or
    // dragged entity.
    virtual bool TakesPointerEvent(PointerEventKind) const { return true; }
};

class IPointerEnterHandler : public virtual IEventSystemHandler {
public:
    static constexpr PointerEventKind kKind = PointerEventKind::Enter;
    virtual void OnPointerEnter(PointerEventData& eventData) = 0;
};
class IPointerExitHandler : public virtual IEventSystemHandler {
public:
    static constexpr PointerEventKind kKind = PointerEventKind::Exit;
    virtual void OnPointerExit(PointerEventData& eventData) = 0;
};
class IPointerDownHandler : public virtual IEventSystemHandler {
public:
    static constexpr PointerEventKind kKind = PointerEventKind::Down;
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
class IPointerUpHandler : public virtual IEventSystemHandler {
public:
    static constexpr PointerEventKind kKind = PointerEventKind::Up;
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
class IPointerClickHandler : public virtual IEventSystemHandler {
public:
    static constexpr PointerEventKind kKind = PointerEventKind::Click;
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
// Called at the press on the entity that will take drag events; it may turn the drag threshold off.
class IInitializePotentialDragHandler : public virtual IEventSystemHandler {
public:
    static constexpr PointerEventKind kKind = PointerEventKind::InitializePotentialDrag;
    virtual void OnInitializePotentialDrag(PointerEventData& eventData) = 0;
};
class IBeginDragHandler : public virtual IEventSystemHandler {
public:
    static constexpr PointerEventKind kKind = PointerEventKind::BeginDrag;
    virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};
class IDragHandler : public virtual IEventSystemHandler {
public:
    static constexpr PointerEventKind kKind = PointerEventKind::Drag;
    virtual void OnDrag(PointerEventData& eventData) = 0;
};
class IEndDragHandler : public virtual IEventSystemHandler {
public:
    static constexpr PointerEventKind kKind = PointerEventKind::EndDrag;
    virtual void OnEndDrag(PointerEventData& eventData) = 0;
};
// Called on the entity under the pointer when a drag ends over it.
class IDropHandler : public virtual IEventSystemHandler {
public:
    static constexpr PointerEventKind kKind = PointerEventKind::Drop;
    virtual void OnDrop(PointerEventData& eventData) = 0;
};

}  // namespace engine
