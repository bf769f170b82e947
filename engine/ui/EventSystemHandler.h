#pragma once
// Pointer handler interfaces. A component implements the ones it wants next to its Component base:
//
//   class Human : public GameItem, public IPointerDownHandler {
//       void OnPointerDown(PointerEventData& data) override { ... data.pointerPressRaycast.worldPosition ...
//       }
//   };
//
// Events go to the hit entity, or to its nearest ancestor with an active, enabled component that handles
// them.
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
    virtual void OnPointerEnter(PointerEventData& eventData) = 0;
};
class IPointerExitHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerExit(PointerEventData& eventData) = 0;
};
class IPointerDownHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
class IPointerUpHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
class IPointerClickHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
// Called at the press on the entity that will take drag events; it may turn the drag threshold off.
class IInitializePotentialDragHandler : public virtual IEventSystemHandler {
public:
    virtual void OnInitializePotentialDrag(PointerEventData& eventData) = 0;
};
class IBeginDragHandler : public virtual IEventSystemHandler {
public:
    virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};
class IDragHandler : public virtual IEventSystemHandler {
public:
    virtual void OnDrag(PointerEventData& eventData) = 0;
};
class IEndDragHandler : public virtual IEventSystemHandler {
public:
    virtual void OnEndDrag(PointerEventData& eventData) = 0;
};
// Called on the entity under the pointer when a drag ends over it.
class IDropHandler : public virtual IEventSystemHandler {
public:
    virtual void OnDrop(PointerEventData& eventData) = 0;
};

template <class H>
constexpr PointerEventKind KindOf();
template <>
constexpr PointerEventKind KindOf<IPointerEnterHandler>() {
    return PointerEventKind::Enter;
}
template <>
constexpr PointerEventKind KindOf<IPointerExitHandler>() {
    return PointerEventKind::Exit;
}
template <>
constexpr PointerEventKind KindOf<IPointerDownHandler>() {
    return PointerEventKind::Down;
}
template <>
constexpr PointerEventKind KindOf<IPointerUpHandler>() {
    return PointerEventKind::Up;
}
template <>
constexpr PointerEventKind KindOf<IPointerClickHandler>() {
    return PointerEventKind::Click;
}
template <>
constexpr PointerEventKind KindOf<IInitializePotentialDragHandler>() {
    return PointerEventKind::InitializePotentialDrag;
}
template <>
constexpr PointerEventKind KindOf<IBeginDragHandler>() {
    return PointerEventKind::BeginDrag;
}
template <>
constexpr PointerEventKind KindOf<IDragHandler>() {
    return PointerEventKind::Drag;
}
template <>
constexpr PointerEventKind KindOf<IEndDragHandler>() {
    return PointerEventKind::EndDrag;
}
template <>
constexpr PointerEventKind KindOf<IDropHandler>() {
    return PointerEventKind::Drop;
}

}  // namespace engine
