/*
 * Reads the other entity's current layer, or -1 without an entity.
 */
#include "engine/physics/Collision2D.h"

#include "engine/core/Entity.h"

namespace engine {

int Collision2D::layer() const {
    return entity ? entity->layer : -1;
}

}  // namespace engine
