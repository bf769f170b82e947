#pragma once
// Pointer input. The window (mouse, id -1) and headless scripts (first finger, id 0) queue raw events in
// window pixels with y growing downwards; each frame they become this frame's events and the held-pointer
// state. Screen positions (y up from the bottom-left, as cameras use them) are derived with the screen's
// height.
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct PointerEvent {
    enum class Type { Down, Move, Up, Cancel };
    Type type = Type::Down;
    int pointerId = -1;
    Vector2 windowPosition{0, 0};  // pixels, origin top-left, y down
};

struct Touch {
    enum class Phase { Began, Moved, Stationary, Ended, Canceled };
    int fingerId = 0;
    Vector2 position{0, 0};  // screen pixels, y up
    Phase phase = Phase::Began;
};

class Input {
public:
    static void Queue(const PointerEvent& e);
    // Called by the frame loop: this frame's events become current.
    static void BeginFrame();
    static void Reset();

    static const std::vector<PointerEvent>& frameEvents();
    static Vector2 ToScreen(Vector2 windowPosition);  // y flipped with the screen height

    // Mouse view of the first pointer (mouse, or finger 0 when no mouse is used).
    static bool GetMouseButtonDown(int button = 0);
    static bool GetMouseButton(int button = 0);
    static bool GetMouseButtonUp(int button = 0);
    static Vector3 mousePosition();  // screen pixels, y up

    // Finger view: touches that are down, or ended in this frame.
    static int touchCount();
    static Touch GetTouch(int index);
};

}  // namespace engine
