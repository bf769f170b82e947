/*
 * Gives each filter an editable mesh on demand: mesh() creates an empty one or clones the shared
 * one, and owned_ marks the result so later calls reuse it.
 */
#include "engine/render/MeshFilter.h"

#include "engine/render/AssetFields.h"
#include "engine/render/Mesh.h"

namespace engine {

ZP_COMPONENT(MeshFilter, "MeshFilter") {
    type.Field("mesh", &MeshFilter::sharedMesh);
}

std::shared_ptr<Mesh> MeshFilter::mesh() {
    if (!sharedMesh) {
        sharedMesh = std::make_shared<Mesh>();
        owned_ = sharedMesh.get();
    } else if (sharedMesh.get() != owned_) {
        sharedMesh = std::make_shared<Mesh>(*sharedMesh);
        owned_ = sharedMesh.get();
    }
    return sharedMesh;
}

}  // namespace engine
