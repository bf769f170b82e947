#pragma once
namespace engine {
class Entity;
}

namespace Nubrisk::Utils {

// Destroys every child of parent, last to first: at once, or (paramInstant false) deactivated now and
// destroyed at the end of the frame. Nothing when parent is null.
void RemoveAllChildren(engine::Entity* parent, bool paramInstant = true);
// Destroys every child of parent at the end of the frame.
void DestroyChildren(engine::Entity* parent);

}  // namespace Nubrisk::Utils
