#pragma once
// A level's first-time hint: a hand doing the level's gesture in a loop (a tap, a pull, a stroke along a
// path, a drag) until the player's first touch, then gone for the rest of the level. It sits on its own
// screen canvas (Prefabs/UI/GestureHint) and never takes the pointer.
//
//   {"name": "GestureHint", "prefab": "Prefabs/UI/GestureHint",
//    "components": [{"type": "UI.GestureHint", "override": true, "kind": "PULL",
//                    "path": [[380, 760], [330, 790]]}]}
//
// `path` is in pixels of the 540 x 1170 window, y down from the top, as scripts give the finger: one point for
// a tap; start and end for a pull or a drag; the points of a stroke.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/PlainData.h"

namespace engine {
class RectTransform;
}

class GestureHint : public engine::Component {
public:
    enum class KIND : int32_t { TAP = 0, PULL = 1, STROKE = 2, DRAG = 3 };

    KIND kind = KIND::TAP;
    std::vector<engine::Vector2> path;
    float loopTime = 1.6f;                         // one showing of the gesture
    float restTime = 0.6f;                         // the hand waits this long between showings
    engine::Ref<engine::RectTransform> hand;       // its pivot is the fingertip
    engine::Ref<engine::RectTransform> touchMark;  // shown where the finger is down

    void Update() override;

    // Where the fingertip is at `seconds` into the loop (window pixels, y down), and whether it is pressed.
    engine::Vector2 FingerAt(float seconds, bool& pressed) const;
    bool dismissed() const { return dismissed_; }

private:
    void Place(engine::Vector2 window, bool pressed);
    float time_ = 0;
    bool dismissed_ = false;
};

ZP_ENUM(GestureHint::KIND, "UI.GestureHint.KIND") {
    e.Value("TAP", GestureHint::KIND::TAP);
    e.Value("PULL", GestureHint::KIND::PULL);
    e.Value("STROKE", GestureHint::KIND::STROKE);
    e.Value("DRAG", GestureHint::KIND::DRAG);
}
