#pragma once
// Holds the mesh a MeshRenderer on the same entity draws.
#include <memory>

#include "engine/core/Component.h"

namespace engine {

class Mesh;

class MeshFilter : public Component {
public:
    std::shared_ptr<Mesh> sharedMesh;  // data field "mesh": a primitive name or "Meshes/Name"
    // This filter's own copy (made on first use) for editing without touching the shared one.
    std::shared_ptr<Mesh> mesh();

private:
    const Mesh* owned_ = nullptr;
};

}  // namespace engine
