#include "ui/GestureHint.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Entity.h"
#include "engine/core/Fields.h"
#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

ZP_COMPONENT(GestureHint, "UI.GestureHint") {
    type.Field("kind", &GestureHint::kind);
    type.Field("path", &GestureHint::path);
    type.Field("loopTime", &GestureHint::loopTime);
    type.Field("restTime", &GestureHint::restTime);
    type.Field("hand", &GestureHint::hand);
    type.Field("touchMark", &GestureHint::touchMark);
}

namespace {

// The point `share` (0..1) of the way along a polyline, by length.
engine::Vector2 Along(const std::vector<engine::Vector2>& points, float share) {
    if (points.empty()) return {0, 0};
    float total = 0;
    for (size_t i = 1; i < points.size(); ++i) total += glm::length(points[i] - points[i - 1]);
    float left = std::clamp(share, 0.0f, 1.0f) * total;
    for (size_t i = 1; i < points.size(); ++i) {
        const float step = glm::length(points[i] - points[i - 1]);
        if (left <= step && step > 0) return points[i - 1] + (points[i] - points[i - 1]) * (left / step);
        left -= step;
    }
    return points.back();
}

float Smooth(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// A pointer goes down this frame (the mouse or any finger).
bool Touched() {
    if (engine::Input::GetMouseButtonDown(0)) return true;
    for (int i = 0; i < engine::Input::touchCount(); ++i)
        if (engine::Input::GetTouch(i).phase == engine::Touch::Phase::Began) return true;
    return false;
}

}  // namespace

engine::Vector2 GestureHint::FingerAt(float seconds, bool& pressed) const {
    const float period = std::max(0.1f, loopTime + restTime);
    const float p = std::fmod(std::max(0.0f, seconds), period) / std::max(0.1f, loopTime);
    const engine::Vector2 start = path.empty() ? engine::Vector2{270, 700} : path.front();
    // The finger comes down at 20 % of the showing and lifts at 80 % (a tap: a short press in the middle).
    const float down = kind == KIND::TAP ? 0.4f : 0.2f, up = kind == KIND::TAP ? 0.6f : 0.8f;
    pressed = p >= down && p < up;
    if (kind == KIND::TAP || path.size() < 2) return start;
    const float along = Smooth((p - down) / (up - down));
    // A pull is slow at first and held at its end, as an aim is; a stroke and a drag keep their pace.
    return Along(path, kind == KIND::PULL ? along * along : along);
}

void GestureHint::Update() {
    if (dismissed_) return;
    if (Touched()) {
        dismissed_ = true;
        entity().SetActive(false);
        return;
    }
    time_ += engine::Time::deltaTime;
    bool pressed = false;
    const engine::Vector2 at = FingerAt(time_, pressed);
    Place(at, pressed);
}

void GestureHint::Place(engine::Vector2 window, bool pressed) {
    // Window pixels of the 540-wide layout, y down, into this canvas's units, y up.
    const engine::Canvas* canvas = entity().GetComponent<engine::Canvas>();
    const engine::Vector2 size = canvas ? canvas->size() : engine::Vector2{540, 1170};
    const engine::Vector2 point{window.x * size.x / 540.0f, size.y - window.y * size.x / 540.0f};
    if (engine::RectTransform* h = hand.Get()) {
        h->anchorMin = h->anchorMax = {0, 0};
        h->anchoredPosition = point;
        // Pressed, the hand leans in a little.
        const float s = pressed ? 0.88f : 1.0f;
        h->entity().transform().localScale = {s, s, 1};
    }
    if (engine::RectTransform* mark = touchMark.Get()) {
        // A pull's mark stays where the finger went down (the slingshot's anchor); otherwise it is the finger.
        const engine::Vector2 at =
            kind == KIND::PULL && !path.empty()
                ? engine::Vector2{path.front().x * size.x / 540.0f, size.y - path.front().y * size.x / 540.0f}
                : point;
        mark->anchorMin = mark->anchorMax = {0, 0};
        mark->anchoredPosition = at;
        if (mark->entity().activeSelf() != pressed) mark->entity().SetActive(pressed);
    }
}
