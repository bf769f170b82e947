/*
 * Turns queued pointer events into input state that holds still for one frame. Queue gathers
 * events until BeginFrame takes them all, clears the one-frame flags, ages the touch list and then
 * replays the events in order into a mouse view and a finger view. The getters read that result,
 * so an event queued during a frame shows up only after the next BeginFrame. Everything lives in
 * one static State without a lock.
 */
#include "engine/core/Input.h"

#include <algorithm>

#include "engine/core/Screen.h"

namespace engine {
namespace {

struct State {
    std::vector<PointerEvent> queued;
    std::vector<PointerEvent> frame;
    std::vector<Touch> touches;  // fingers 0.. with their state for this frame
    Vector2 mouseWindow{0, 0};
    bool mouseHeld = false, mouseDown = false, mouseUp = false;
};

State& state() {
    static State s;
    return s;
}

}  // namespace

void Input::Queue(const PointerEvent& e) {
    state().queued.push_back(e);
}

void Input::Reset() {
    state() = State{};
}

// The flip is its own inverse: with a height of 600, y 100 becomes 500 and 500 becomes 100.
Vector2 Input::ToScreen(Vector2 p) {
    return {p.x, static_cast<float>(Screen::height()) - p.y};
}

void Input::BeginFrame() {
    State& s = state();
    s.frame = std::move(s.queued);
    // A moved-from vector is only promised to be valid, not empty; without this, old events could
    // be replayed.
    s.queued.clear();
    s.mouseDown = s.mouseUp = false;
    // Ended touches leave; the others are stationary until an event says otherwise.
    s.touches.erase(std::remove_if(s.touches.begin(), s.touches.end(),
                                   [](const Touch& t) {
                                       return t.phase == Touch::Phase::Ended ||
                                              t.phase == Touch::Phase::Canceled;
                                   }),
                    s.touches.end());
    for (auto& t : s.touches) t.phase = Touch::Phase::Stationary;
    for (const PointerEvent& e : s.frame) {
        Vector2 screen = ToScreen(e.windowPosition);
        // The mouse view follows whichever pointer moves: a desktop player uses the mouse, scripts finger 0.
        if (e.pointerId == -1 || e.pointerId == 0) {
            s.mouseWindow = e.windowPosition;
            if (e.type == PointerEvent::Type::Down) {
                s.mouseHeld = true;
                s.mouseDown = true;
            } else if (e.type == PointerEvent::Type::Up || e.type == PointerEvent::Type::Cancel) {
                // A release counts only after a press, so a stray Up reports nothing. A Down and
                // Up in the same frame set both flags and leave mouseHeld false.
                if (s.mouseHeld) s.mouseUp = true;
                s.mouseHeld = false;
            }
        }
        if (e.pointerId < 0) continue;
        auto it = std::find_if(s.touches.begin(), s.touches.end(),
                               [&](const Touch& t) { return t.fingerId == e.pointerId; });
        switch (e.type) {
            case PointerEvent::Type::Down:
                if (it == s.touches.end()) s.touches.push_back({e.pointerId, screen, Touch::Phase::Began});
                break;
            case PointerEvent::Type::Move:
                if (it != s.touches.end()) {
                    it->position = screen;
                    // A finger that began this frame keeps Began even when it also moves, so the
                    // start of the touch isn't hidden from readers.
                    if (it->phase != Touch::Phase::Began) it->phase = Touch::Phase::Moved;
                }
                break;
            case PointerEvent::Type::Up:
            case PointerEvent::Type::Cancel:
                if (it != s.touches.end()) {
                    it->position = screen;
                    it->phase =
                        e.type == PointerEvent::Type::Up ? Touch::Phase::Ended : Touch::Phase::Canceled;
                }
                break;
        }
    }
}

const std::vector<PointerEvent>& Input::frameEvents() {
    return state().frame;
}
bool Input::GetMouseButtonDown(int button) {
    return button == 0 && state().mouseDown;
}
bool Input::GetMouseButton(int button) {
    return button == 0 && state().mouseHeld;
}
bool Input::GetMouseButtonUp(int button) {
    return button == 0 && state().mouseUp;
}

Vector3 Input::mousePosition() {
    // Converted on each read, so the current screen height applies, whereas touch positions were
    // converted in BeginFrame.
    Vector2 p = ToScreen(state().mouseWindow);
    return {p.x, p.y, 0};
}

int Input::touchCount() {
    return static_cast<int>(state().touches.size());
}

Touch Input::GetTouch(int index) {
    auto& t = state().touches;
    // A bad index yields a default Touch, which looks like finger 0 in phase Began, so check
    // touchCount first.
    return index >= 0 && index < static_cast<int>(t.size()) ? t[index] : Touch{};
}

}  // namespace engine
