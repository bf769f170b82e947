#include "sdk/UtilsHierarchy.h"

#include <vector>

#include "engine/core/Entity.h"

namespace Nubrisk::Utils {

void RemoveAllChildren(engine::Entity* parent, bool paramInstant) {
    if (!parent) return;
    // A copy: immediate destruction shortens the parent's list as we go.
    std::vector<engine::Entity*> children = parent->children();
    for (size_t i = children.size(); i-- > 0;) {
        if (paramInstant) {
            engine::Entity::DestroyImmediate(children[i]);
        } else {
            children[i]->SetActive(false);
            engine::Entity::Destroy(children[i]);
        }
    }
    // Memory is released with the entities; there is no collector or asset cache to flush.
}

void DestroyChildren(engine::Entity* parent) {
    if (!parent) return;
    for (engine::Entity* child : parent->children()) engine::Entity::Destroy(child);
}

}  // namespace Nubrisk::Utils
