/*
 * Builds the box's world outline by sending its four offset corners through the entity's full
 * matrix, so rotation and scale carry over.
 */
#include "engine/physics/BoxCollider2D.h"

#include "engine/core/Entity.h"
#include "engine/core/Fields.h"

namespace engine {

ZP_COMPONENT(BoxCollider2D, "BoxCollider2D") {
    type.Base<Collider2D>();
    type.Field("size", &BoxCollider2D::size);
}

Outline2D BoxCollider2D::WorldOutline() const {
    Outline2D out;
    Matrix4 m = entity().transform().localToWorldMatrix();
    Vector2 h = size * 0.5f;
    // Counter-clockwise in local space; mirroring one axis reverses the order.
    const Vector2 corners[4] = {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}};
    for (const Vector2& c : corners) {
        Vector4 w = m * Vector4(offset.x + c.x, offset.y + c.y, 0, 1);
        out.points.push_back({w.x, w.y});
    }
    return out;
}

}  // namespace engine
