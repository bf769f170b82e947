/*
 * Turns the frame's pointer input into handler calls for hovering, pressing, clicking, dragging
 * and dropping. Process gives each event a screen position and a raycast hit, stores them in that
 * pointer's PointerEventData and passes it to OnDown, OnMove or OnUp, which carry the press, the
 * drag target and the click count from one event to the next. Raycasts try the widgets first and
 * the world only when no widget is hit. Press and drag targets are fetched again from their
 * handles after handlers have run, because a handler may destroy or clear them.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/EventSystemHandler.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UIDrawList.h"
#include "engine/ui/WorldRaycaster.h"

namespace engine {
namespace {

// Presses on one target closer together than this raise clickCount; the gap runs from press to
// press, not from release to press.
constexpr double kMultiClickTime = 0.3;

// Active, enabled components of an entity that implement H, as handles: a handler may destroy its neighbours.
template <class H>
std::vector<Ref<Component>> HandlersOn(Entity* e) {
    std::vector<Ref<Component>> out;
    // A null, inactive or destroyed entity has no handlers, so callers may pass a target without
    // checking it first.
    if (!e || !e->activeInHierarchy() || e->isDestroyed()) return out;
    for (auto& c : e->components())
        if (!c->isDestroyed() && c->isActiveAndEnabled())
            if (auto* h = dynamic_cast<H*>(c.get()); h && h->TakesPointerEvent(H::kKind))
                out.push_back(c.get());
    return out;
}

// Each component is checked again just before its call, as an earlier handler may have disabled or
// destroyed it. The result says whether handlers were found at the start, not whether one ran.
template <class H, class F>
bool Execute(Entity* e, F&& call) {
    auto handlers = HandlersOn<H>(e);
    for (auto& ref : handlers)
        if (Component* c = ref.Get(); c && c->isActiveAndEnabled()) call(*dynamic_cast<H*>(c));
    return !handlers.empty();
}

// The entity itself or its nearest ancestor that handles H.
template <class H>
Entity* GetEventHandler(Entity* e) {
    // Climbing lets a hit on a button's label reach the button that holds it.
    for (; e; e = e->parent())
        if (!HandlersOn<H>(e).empty()) return e;
    return nullptr;
}

template <class H, class F>
Entity* ExecuteHierarchy(Entity* e, F&& call) {
    // One entity takes the event: the climb stops at the first that handles H, and those above it
    // are not called.
    Entity* target = GetEventHandler<H>(e);
    if (target) Execute<H>(target, call);
    return target;
}

// Finds the deepest entity that is an ancestor of both, counting each as its own ancestor; null
// when either is null or they share no root.
Entity* CommonRoot(Entity* a, Entity* b) {
    for (Entity* x = a; x; x = x->parent())
        for (Entity* y = b; y; y = y->parent())
            if (x == y) return x;
    return nullptr;
}

// Creates the system during static initialisation, so its input and reset hooks are registered
// without anyone having to call Get.
[[maybe_unused]] const bool installed = (EventSystem::Get(), true);

}  // namespace

EventSystem& EventSystem::Get() {
    static EventSystem* system = new EventSystem();  // never destroyed: handlers may still run at exit
    return *system;
}

EventSystem::EventSystem() {
    World::Get().onInput.Add([this] { Process(); });
    World::Get().onReset.Add([this] { Reset(); });
}

void EventSystem::Reset() {
    // Pointers are forgotten silently: no up, exit or end-drag calls are sent.
    pointers_.clear();
    pixelDragThreshold = 10;
}

const PointerEventData* EventSystem::GetPointer(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it == pointers_.end() ? nullptr : &it->second;
}

bool EventSystem::IsPointerOverWidget(int pointerId) const {
    const PointerEventData* d = GetPointer(pointerId);
    // Casts again at the pointer's last known position, against widgets of screen canvases only.
    return d && RaycastWidgets(d->position).isValid();
}

RaycastResult EventSystem::RaycastWidgets(Vector2 screen) const {
    UIDrawList list = UIDrawList::Build();
    // Walks from the topmost item down. The test comes before the decrement, so the unsigned index
    // stops cleanly after item 0.
    for (size_t i = list.items.size(); i-- > 0;) {
        const UIDrawItem& item = list.items[i];
        Graphic* g = item.graphic;
        if (!g->raycastTarget || !item.blocksRaycasts) continue;
        Rect r = item.screenRect();
        if (!r.Contains(screen) || (item.clip && !item.clip->Contains(screen))) continue;
        // The position as a fraction of the rectangle: x 150 in one that starts at 100 and is 200
        // wide gives 0.25.
        Vector2 normalized{(screen.x - r.x) / r.width, (screen.y - r.y) / r.height};
        // A graphic may refuse a point inside its rectangle; the search then goes on to what lies
        // beneath.
        if (!g->HitsNormalized(normalized)) continue;
        RaycastResult hit;
        hit.entity = &g->entity();
        // For widgets this holds canvas units, not a place in the scene: at 2 pixels per unit,
        // pixel (300, 100) becomes (150, 50, 0).
        hit.worldPosition = {screen.x / item.pixelsPerUnit, screen.y / item.pixelsPerUnit, 0};
        hit.worldNormal = {0, 0, -1};
        hit.screenPosition = screen;
        hit.isWidget = true;
        hit.sortingOrder = item.order;
        return hit;
    }
    return {};
}

RaycastResult EventSystem::Raycast(Vector2 screen) const {
    RaycastResult hit = RaycastWidgets(screen);
    if (hit.isValid()) return hit;
    WorldHit world;
    // When this misses too, the hit is returned without an entity, and callers treat that as being
    // over nothing.
    if (WorldRaycaster::Cast(screen, world)) {
        hit.entity = world.entity;
        hit.worldPosition = world.point;
        hit.worldNormal = world.normal;
        hit.distance = world.distance;
        hit.screenPosition = screen;
    }
    return hit;
}

void EventSystem::Process() {
    // Copied: a handler may queue input, which must wait for the next frame.
    const std::vector<PointerEvent> events = Input::frameEvents();
    for (size_t i = 0; i < events.size(); ++i) {
        const PointerEvent& ev = events[i];
        Vector2 screen = Input::ToScreen(ev.windowPosition);
        auto it = pointers_.find(ev.pointerId);
        switch (ev.type) {
            case PointerEvent::Type::Down: {
                PointerEventData& d = pointers_[ev.pointerId];
                // Closed as cancelled, so the first press gets its up and end-drag calls but no
                // click or drop. It runs before the position changes and so still sees the old
                // one.
                if (d.pressed) OnUp(d, true);  // a second press without a release: close the first one
                d.pointerId = ev.pointerId;
                d.position = screen;
                d.delta = {0, 0};
                d.pointerCurrentRaycast = Raycast(screen);
                OnDown(d);
                break;
            }
            case PointerEvent::Type::Move: {
                // Several moves of one pointer in a frame make one step (delta accumulates): each costs ray
                // casts.
                auto next = std::find_if(events.begin() + static_cast<long>(i) + 1, events.end(),
                                         [&](const PointerEvent& e) { return e.pointerId == ev.pointerId; });
                // Skipped moves leave d.position alone, so the last one covers the whole way:
                // moves from x 10 to 14 and then 20 give one delta of 10. A move followed by a
                // release is still handled, as only the pointer's next event is looked at.
                if (next != events.end() && next->type == PointerEvent::Type::Move) break;
                if (it == pointers_.end() && ev.pointerId >= 0) break;  // a finger that is not down
                PointerEventData& d = pointers_[ev.pointerId];
                d.pointerId = ev.pointerId;
                d.delta = it == pointers_.end() ? Vector2{0, 0} : screen - d.position;
                d.position = screen;
                d.pointerCurrentRaycast = Raycast(screen);
                OnMove(d);
                break;
            }
            case PointerEvent::Type::Up:
            case PointerEvent::Type::Cancel: {
                if (it == pointers_.end()) break;
                PointerEventData& d = it->second;
                d.delta = screen - d.position;
                d.position = screen;
                d.pointerCurrentRaycast = Raycast(screen);
                // The release comes before the hover changes below, so a handler gets its up and
                // click before its exit.
                if (d.pressed) OnUp(d, ev.type == PointerEvent::Type::Cancel);
                if (ev.pointerId >= 0) {
                    HandleEnterExit(d, nullptr);  // a lifted finger is nowhere
                    pointers_.erase(ev.pointerId);
                } else {
                    // Pointers with negative ids stay known after a release and go on hovering.
                    HandleEnterExit(d, d.pointerCurrentRaycast.entity.Get());
                }
                break;
            }
        }
    }
}

void EventSystem::OnDown(PointerEventData& d) {
    d.pressed = true;
    d.eligibleForClick = true;
    d.dragging = false;
    d.useDragThreshold = true;
    d.pressPosition = d.position;
    d.pointerPressRaycast = d.pointerCurrentRaycast;
    Entity* over = d.pointerCurrentRaycast.entity.Get();
    // A finger sends no moves before it touches, so hovering is brought up to date here and enter
    // comes before down.
    HandleEnterExit(d, over);

    Entity* pressed =
        ExecuteHierarchy<IPointerDownHandler>(over, [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
    // Nothing handles the press itself: the entity that would take the click stands for it.
    if (!pressed) pressed = GetEventHandler<IPointerClickHandler>(over);
    double now = Time::realtimeSinceStartup;
    // Presses at 0, 0.2 and 0.45 s on one entity count 1, 2 and 3, since each gap is measured from
    // the press before. A press on nothing starts again at 1.
    if (pressed && pressed == d.lastPress.Get() && now - d.clickTime < kMultiClickTime)
        ++d.clickCount;
    else
        d.clickCount = 1;
    d.clickTime = now;
    d.lastPress = pressed;
    d.pointerPress = pressed;
    d.rawPointerPress = over;
    // Looked up apart from the press, so it may be an ancestor: a panel can be dragged by a button
    // inside it.
    d.pointerDrag = GetEventHandler<IDragHandler>(over);
    if (Entity* drag = d.pointerDrag.Get())
        Execute<IInitializePotentialDragHandler>(
            drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(d); });
}

void EventSystem::OnMove(PointerEventData& d) {
    HandleEnterExit(d, d.pointerCurrentRaycast.entity.Get());
    Entity* drag = d.pointerDrag.Get();
    if (!d.pressed || !drag || !d.IsPointerMoving()) return;
    if (!d.dragging) {
        Vector2 moved = d.position - d.pressPosition;
        // Compares squared lengths and measures from the press, not from the last step. With a
        // threshold of 10, a move of (6, 8) gives 100, which is not below 100, so the drag begins.
        if (d.useDragThreshold && glm::dot(moved, moved) < pixelDragThreshold * pixelDragThreshold) return;
        // Handlers of the beginning drag still see dragging as false; it is set once they have
        // run.
        Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
        d.dragging = true;
    }
    // Dragging something other than what was pressed takes the press back: no click at the release.
    if (d.pointerPress.Get() != drag) {
        // pointerPress is null after the first drag step, so later steps pass null here and no
        // second up is sent.
        Execute<IPointerUpHandler>(d.pointerPress.Get(), [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
        d.eligibleForClick = false;
        d.pointerPress = nullptr;
        d.rawPointerPress = nullptr;
    }
    // Fetched again because the begin-drag or up handlers may have destroyed or cleared the
    // target.
    if ((drag = d.pointerDrag.Get())) Execute<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(d); });
}

void EventSystem::OnUp(PointerEventData& d, bool canceled) {
    Entity* over = d.pointerCurrentRaycast.entity.Get();
    Entity* pressed = d.pointerPress.Get();
    Execute<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
    pressed = d.pointerPress.Get();
    Entity* clickTarget = GetEventHandler<IPointerClickHandler>(over);
    // A click needs the release to resolve to the same entity as the press; two different labels
    // inside one button both lead to the button. A drop is tried only when no click is sent, and a
    // cancelled release sends neither.
    if (!canceled && pressed && pressed == clickTarget && d.eligibleForClick)
        Execute<IPointerClickHandler>(pressed, [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
    else if (!canceled && d.pointerDrag.Get() && d.dragging)
        ExecuteHierarchy<IDropHandler>(over, [&](IDropHandler& h) { h.OnDrop(d); });

    d.eligibleForClick = false;
    d.pointerPress = nullptr;
    d.rawPointerPress = nullptr;
    d.pressed = false;
    // Sent after a cancel as well. The press fields are already cleared by now, but dragging stays
    // true until the handlers have run.
    if (Entity* drag = d.pointerDrag.Get(); drag && d.dragging)
        Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(d); });
    d.dragging = false;
    d.pointerDrag = nullptr;
}

void EventSystem::HandleEnterExit(PointerEventData& d, Entity* newEnter) {
    // Either the pointer now rests on nothing, or the entity it was on is gone or never was. No
    // common ancestor can be found then, so all that was hovered gets an exit.
    if (!newEnter || !d.pointerEnter.Get()) {
        auto hovered = std::move(d.hovered);
        d.hovered.clear();
        for (auto& h : hovered)
            Execute<IPointerExitHandler>(h.Get(), [&](IPointerExitHandler& x) { x.OnPointerExit(d); });
        if (!newEnter) {
            d.pointerEnter = nullptr;
            return;
        }
    }
    Entity* old = d.pointerEnter.Get();
    if (old == newEnter) return;
    // Only the entities below the common ancestor change: moving between two buttons of one panel leaves the
    // panel hovered.
    Entity* common = CommonRoot(old, newEnter);
    for (Entity* t = old; t && t != common; t = t->parent()) {
        Execute<IPointerExitHandler>(t, [&](IPointerExitHandler& x) { x.OnPointerExit(d); });
        // Handles whose entity has been destroyed are dropped along the way.
        std::erase_if(d.hovered, [&](const Ref<Entity>& h) { return h.Get() == t || !h; });
    }
    d.pointerEnter = newEnter;
    // With no old entity there is no common ancestor, so the whole chain up to the root is
    // entered. Moving from a child to its parent enters nothing, because the parent is itself the
    // common ancestor and was hovered already.
    for (Entity* t = newEnter; t && t != common; t = t->parent()) {
        Execute<IPointerEnterHandler>(t, [&](IPointerEnterHandler& x) { x.OnPointerEnter(d); });
        d.hovered.push_back(t);
    }
}

}  // namespace engine
