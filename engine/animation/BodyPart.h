#pragma once
// One rigid piece of a character model (a box for the torso, a sphere for a fist...). Parts sit on the
// entities that the animation clips move; the SkinnedMeshRenderer above them draws all of them as one mesh.
#include <memory>

#include "engine/core/Component.h"

namespace engine {

class Mesh;

class BodyPart : public Component {
public:
    std::shared_ptr<Mesh> mesh;  // data: a primitive name ("Cube", "Sphere", ...) or "Meshes/Name"
    int slot = 0;                // which material of the renderer paints it (skin, shirt, trousers...)
};

}  // namespace engine
