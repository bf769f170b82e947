/*
 * Gives the circle's world outline as a centre and a radius instead of points.
 */
#include "engine/physics/CircleCollider2D.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Entity.h"
#include "engine/core/Fields.h"

namespace engine {

ZP_COMPONENT(CircleCollider2D, "CircleCollider2D") {
    type.Base<Collider2D>();
    type.Field("radius", &CircleCollider2D::radius);
}

Outline2D CircleCollider2D::WorldOutline() const {
    Outline2D out;
    out.circle = true;
    Vector3 c = entity().transform().TransformPoint(Vector3(offset.x, offset.y, 0));
    Vector3 s = entity().transform().lossyScale();
    out.center = {c.x, c.y};
    // The outline stays a circle under uneven scale: radius 0.5 at scale (2, -3) becomes 1.5.
    out.radius = std::abs(radius) * std::max(std::abs(s.x), std::abs(s.y));
    return out;
}

}  // namespace engine
