#pragma once
// Clips the widgets below to this widget's rectangle, for drawing and for the pointer alike.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class RectMask2D final : public Component {
public:
    static Rect Intersect(const Rect& a, const Rect& b);
};

}  // namespace engine
